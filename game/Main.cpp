#include "game/GameApplication.h"

int main(int argc, char** argv)
{
    KTokens commandLine(argv + 1, argv + argc);
    KApplication* application = GameApplication::Create();
    KApplication::Run(commandLine, application);
    delete application;
    KApplication::Register(nullptr);
    return 0;
}
