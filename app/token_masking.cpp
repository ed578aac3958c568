#include "app/token_masking.h"

#include "app/command_line.h"
#include "app/option_parser.h"

namespace {

const QLatin1String kTokenKey("token");
const QLatin1String kMask("***");

}  // namespace

QString maskedUnifiArgument(const QString& argument)
{
    // Items are kept as written (empty ones too), so only the token's value changes.
    QStringList items = argument.split(QLatin1Char('|'));
    for (QString& item : items) {
        const int colon = item.indexOf(QLatin1Char(':'));
        if (colon >= 0 && item.leftRef(colon) == kTokenKey)
            item = item.left(colon + 1) + kMask;
    }
    return items.join(QLatin1Char('|'));
}

namespace {

// From `first` on the parser reads no options (they are the paths, and whatever follows them), so a -U
// written there is not taken as the option; a token after it is the user's secret all the same.
void maskStrayUnifiArguments(QStringList& arguments, int first)
{
    for (int i = first; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-U") && i + 1 < arguments.size())
            arguments[i + 1] = maskedUnifiArgument(arguments[i + 1]);
        else if (arguments[i].startsWith(QLatin1String("-U")))
            arguments[i] = arguments[i].left(2) + maskedUnifiArgument(arguments[i].mid(2));
    }
}

}  // namespace

QStringList withUnifiTokenMasked(const QStringList& arguments)
{
    QStringList masked = arguments;
    OptionParser parser(arguments, QString::fromLatin1(kOptionString));
    for (int option = parser.next(); option != OptionParser::End; option = parser.next()) {
        if (option != 'U')
            continue;
        // The value is the end of the argument just read: the whole next argument or the rest of a cluster.
        QString& holder = masked[parser.index() - 1];
        const QString& value = parser.argument();
        holder = holder.left(holder.size() - value.size()) + maskedUnifiArgument(value);
    }
    maskStrayUnifiArguments(masked, parser.index());
    return masked;
}
