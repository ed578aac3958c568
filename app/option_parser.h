// A getopt of our own with POSIX semantics for option strings that begin with ':' (missing arguments
// are told apart from unknown options). It works on the whole argument list, command name first, and
// does not reorder arguments.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class OptionParser {
public:
    static constexpr int End = -1;

    OptionParser(const QStringList& arguments, const QString& optionString);

    // The next option letter; '?' for a letter not in the option string and ':' for an option whose
    // argument is missing (offendingOption() tells the letter); End when the options are over.
    // Options end at the first argument that does not begin with '-'; a lone "-" or "--" ends them and
    // is consumed. Parsing may go on after an error.
    int next();

    // The argument of the option just returned.
    const QString& argument() const { return argument_; }
    QChar offendingOption() const { return offendingOption_; }
    // Index of the next argument to look at; after End, the first positional argument.
    int index() const { return index_; }

private:
    bool takesArgument(QChar letter) const;
    bool isKnown(QChar letter) const;

    QStringList arguments_;
    QString optionString_;
    int index_ = 1;
    int clusterPosition_ = 0;  // position in arguments_[index_] of the next letter; 0 = not in a cluster
    QString argument_;
    QChar offendingOption_;
};
