#include "crash/KCrashHandler.h"
#include "game/GameApplication.h"

int main(int argc, char** argv)
{
    KTokens commandLine(argv + 1, argv + argc);
    // This program handles the report mode its crash handler starts it in.
    if (!KApplication::IsReportCommandLine(commandLine))
        KCrashHandler::UseThisProgramForReports();
    KApplication* application = GameApplication::Create();
    KApplication::Run(commandLine, application);
    delete application;
    KApplication::Register(nullptr);
    return 0;
}
