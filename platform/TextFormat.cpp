/*
 * Expands placeholders in one left-to-right pass, with a single template behind both the QString
 * and the QByteArray overload.
 */
#include "platform/TextFormat.h"

namespace {

template <typename Text, typename Args> Text FillImpl(const Text& pattern, const Args& args)
{
    Text out;
    out.reserve(pattern.size());
    auto it = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const auto c = pattern[i];
        // A % at the very end, or before a letter not handled below, is copied as it stands.
        if (c != '%' || i + 1 == pattern.size()) {
            out.append(c);
            continue;
        }
        const auto next = pattern[i + 1];
        if (next == '%') {
            out.append(c);
            ++i;
        } else if (next == 's' || next == 'd' || next == 'i') {
            // A placeholder with no argument left vanishes: "%s-%s" filled with only "a" gives
            // "a-".
            if (it != args.end())
                out.append(*it++);
            ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

namespace TextFormat {

QString Fill(const QString& strPattern, std::initializer_list<QString> args)
{
    return FillImpl(strPattern, args);
}

QByteArray Fill(const QByteArray& strPattern, std::initializer_list<QByteArray> args)
{
    return FillImpl(strPattern, args);
}

} // namespace TextFormat
