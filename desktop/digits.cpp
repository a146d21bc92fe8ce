#include "desktop/digits.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QByteArray>
#include <memory>

namespace gw {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code *code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data *data) const { pcre2_match_data_free(data); }
};

const pcre2_code *nonDigitPattern()
{
    // Byte-wise, without UTF mode: every byte of a multi-byte character is a non-digit.
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        return std::unique_ptr<pcre2_code, CodeDeleter>(pcre2_compile(
            reinterpret_cast<PCRE2_SPTR>("[^0-9]"), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr));
    }();
    return code.get();
}

} // namespace

QString stripNonDigits(const QString &text)
{
    const QByteArray subject = text.toUtf8();
    const pcre2_code *code = nonDigitPattern();
    if (!code)
        return {};
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
        pcre2_match_data_create_from_pattern(code, nullptr));
    // Removing never lengthens the text, so the subject's size always suffices.
    QByteArray output(subject.size() + 1, '\0');
    PCRE2_SIZE length = static_cast<PCRE2_SIZE>(output.size());
    const int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(subject.constData()),
                                    static_cast<PCRE2_SIZE>(subject.size()), 0, PCRE2_SUBSTITUTE_GLOBAL,
                                    match.get(), nullptr, reinterpret_cast<PCRE2_SPTR>(""), 0,
                                    reinterpret_cast<PCRE2_UCHAR *>(output.data()), &length);
    if (rc < 0)
        return {};
    return QString::fromLatin1(output.constData(), static_cast<qsizetype>(length));
}

} // namespace gw
