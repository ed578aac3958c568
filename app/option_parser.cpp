/*
 * Walks the argument list one option letter at a time. The argument index and the position inside
 * a cluster such as "-vq" are kept between calls to next(). isKnown and takesArgument look letters
 * up in the option string, where a letter followed by ':' takes an argument.
 */
#include "app/option_parser.h"

OptionParser::OptionParser(const QStringList& arguments, const QString& optionString)
    : arguments_(arguments), optionString_(optionString)
{
}

bool OptionParser::isKnown(QChar letter) const
{
    // ':' marks arguments in the option string and is never an option itself.
    return letter != QLatin1Char(':') && optionString_.indexOf(letter) >= 0;
}

bool OptionParser::takesArgument(QChar letter) const
{
    const int at = optionString_.indexOf(letter);
    // With the option string ":l:v", 'l' takes an argument and 'v' does not.
    return at >= 0 && at + 1 < optionString_.size() && optionString_[at + 1] == QLatin1Char(':');
}

int OptionParser::next()
{
    argument_.clear();
    offendingOption_ = QChar();
    if (clusterPosition_ == 0) {
        if (index_ >= arguments_.size())
            return End;
        const QString& current = arguments_[index_];
        if (!current.startsWith(QLatin1Char('-')))
            return End;
        if (current == QLatin1String("-") || current == QLatin1String("--")) {
            ++index_;
            return End;
        }
        clusterPosition_ = 1;
    }

    const QString& cluster = arguments_[index_];
    const QChar letter = cluster[clusterPosition_++];
    // The test runs after the letter is taken: in "-vq", reading 'q' moves the position to 3, the
    // cluster's size.
    const bool clusterDone = clusterPosition_ >= cluster.size();
    auto leaveCluster = [this] {
        ++index_;
        clusterPosition_ = 0;
    };

    if (!isKnown(letter)) {
        offendingOption_ = letter;
        if (clusterDone)
            leaveCluster();
        return '?';
    }
    if (!takesArgument(letter)) {
        if (clusterDone)
            leaveCluster();
        return letter.unicode();
    }
    // The rest of the cluster, or else the whole next argument (even when it begins with '-').
    if (!clusterDone) {
        argument_ = cluster.mid(clusterPosition_);
        leaveCluster();
        return letter.unicode();
    }
    // An option that ends its cluster takes the next element whole as its argument. A trailing
    // "-l" returns ':' and leaves the index past the end.
    leaveCluster();
    if (index_ >= arguments_.size()) {
        offendingOption_ = letter;
        return ':';
    }
    argument_ = arguments_[index_++];
    return letter.unicode();
}
