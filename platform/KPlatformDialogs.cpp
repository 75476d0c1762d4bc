/*
 * Shows a message box through SDL and reduces the outcome to one answer. A request goes first to
 * the observer, then either to standard error with the default answer or to SDL with buttons built
 * from the request. A box that SDL cannot show joins the non-interactive path, so the caller gets
 * an answer either way. The observer is the only state kept between calls, and a mutex guards it.
 */
#include "platform/KPlatformDialogs.h"

#include "platform/KPlatformSystem.h"
#include "platform/KTextEncoding.h"

#include <SDL.h>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_ObserverLock;
KPlatform::KBoxObserver g_Observer;

Uint32 FlagsOf(KPlatform::KBoxIcon icon)
{
    switch (icon) {
    case KPlatform::KBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case KPlatform::KBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

KPlatform::KBoxAnswer AnswerNonInteractive(const std::string& title, const std::string& text,
                                           KPlatform::KBoxAnswer defaultAnswer)
{
    fprintf(stderr, "[%s] %s\n", KPlatform::Cp1252ToUtf8(title).c_str(), KPlatform::Cp1252ToUtf8(text).c_str());
    return defaultAnswer;
}

} // namespace

void KPlatform::SetMessageBoxObserver(KBoxObserver observer)
{
    std::lock_guard<std::mutex> guard(g_ObserverLock);
    g_Observer = std::move(observer);
}

KPlatform::KBoxAnswer KPlatform::ShowMessageBox(const std::string& title, const std::string& text,
                                                KBoxButtons buttons, KBoxIcon icon, KBoxAnswer defaultAnswer)
{
    {
        // Held through the call, so the observer cannot be replaced while it runs; an observer
        // must not set the observer or show a box itself, as that would lock this mutex twice.
        std::lock_guard<std::mutex> guard(g_ObserverLock);
        if (g_Observer)
            g_Observer(title, text);
    }
    if (IsNonInteractive())
        return AnswerNonInteractive(title, text, defaultAnswer);

    std::string utf8Title = Cp1252ToUtf8(title);
    std::string utf8Text = Cp1252ToUtf8(text);
    SDL_MessageBoxButtonData choices[2] = {};
    int count = 1;
    // Indexed by the button id given in choices: for YesNo, pressing No reports id 1, and
    // answers[1] is No.
    KBoxAnswer answers[2] = {KBoxAnswer::Ok, KBoxAnswer::Ok};
    switch (buttons) {
    case KBoxButtons::Ok:
        choices[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
        break;
    case KBoxButtons::OkCancel:
        choices[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
        choices[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "Cancel"};
        answers[1] = KBoxAnswer::Cancel;
        count = 2;
        break;
    case KBoxButtons::YesNo:
        choices[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"};
        choices[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "No"};
        answers[0] = KBoxAnswer::Yes;
        answers[1] = KBoxAnswer::No;
        count = 2;
        break;
    }
    SDL_MessageBoxData box = {FlagsOf(icon), nullptr, utf8Title.c_str(), utf8Text.c_str(), count, choices, nullptr};
    int pressed = -1;
    // SDL reports -1 when the box closes without a button; the default answer stands in then too.
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0 || pressed >= count)
        return AnswerNonInteractive(title, text, defaultAnswer);
    return answers[pressed];
}
