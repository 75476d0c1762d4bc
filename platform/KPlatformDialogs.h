#pragma once
// Message boxes. Texts arrive as CP1252 and are converted for the system.
//
// Under KILN_NONINTERACTIVE=1 a box never waits: it prints its title and text to
// standard error and takes its default answer at once, so tests and CI cannot
// block. A box that cannot be shown (no display) behaves the same way.
#include <functional>
#include <string>

namespace KPlatform {

enum class KBoxButtons { Ok, OkCancel, YesNo };
enum class KBoxAnswer { Ok, Cancel, Yes, No };
enum class KBoxIcon { Error, Warning, Information, Question };

KBoxAnswer ShowMessageBox(const std::string& title, const std::string& text, KBoxButtons buttons,
                          KBoxIcon icon, KBoxAnswer defaultAnswer);

// Tests observe boxes through this hook; it is called for every box, before it is shown.
using KBoxObserver = std::function<void(const std::string& title, const std::string& text)>;
void SetMessageBoxObserver(KBoxObserver observer);

} // namespace KPlatform
