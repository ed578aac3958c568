// Runs a test in a locale whose decimal separator is a comma, as a Qt program runs in the user's
// locale (QCoreApplication sets it from the environment).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <string>

// Switches LC_NUMERIC for the life of the object. Uses an installed German, French or Dutch locale, or
// else compiles German from the system's locale sources (Debian's `locales`) into a temporary folder,
// so that the test runs on machines that have no locale generated. `active` is false when neither works.
class CommaLocale {
public:
    CommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)), previousLocPath_(qgetenv("LOCPATH"))
    {
        active = switchTo({"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) ||
                 (compileGerman() && switchTo({"de_DE.UTF-8"}));
        if (!active)
            restore();
    }
    ~CommaLocale() { restore(); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active = false;

private:
    static bool switchTo(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point == std::string(","))
                return true;
        return false;
    }

    bool compileGerman()
    {
        if (!compiled_.isValid() ||
            QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", compiled_.filePath("de_DE.UTF-8")}) < 0)
            return false;
        // The C library looks for locales in LOCPATH before its own folder.
        qputenv("LOCPATH", compiled_.path().toLocal8Bit());
        return true;
    }

    void restore()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        if (previousLocPath_.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", previousLocPath_);
    }

    std::string previous_;
    QByteArray previousLocPath_;
    QTemporaryDir compiled_;
};
