// Runs a test in a locale whose decimal separator is a comma, as a Qt program runs in the user's
// locale (QCoreApplication sets it from the environment).
#pragma once

#include <clocale>
#include <string>

// Switches LC_NUMERIC for the life of the object; `active` is false when no such locale is installed.
class CommaLocale {
public:
    CommaLocale()
    {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point == std::string(",")) {
                active = true;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, previous_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active = false;

private:
    std::string previous_;
};
