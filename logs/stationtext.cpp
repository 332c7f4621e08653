// Texts from a log made fit for the station file, which is Windows-1252.
// Characters of other scripts go through ICU's transliteration; the only
// file that includes ICU.
#include "logs/logtext.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace logs::detail {

namespace {

bool InCp1252(unsigned code)
{
    return code < 0x80 || (code >= 0xA0 && code <= 0xFF) ||
           (code <= 0xFFFF && std::find(std::begin(kCp1252High), std::end(kCp1252High), char16_t(code)) != std::end(kCp1252High));
}

// The transliteration, built once: only the characters Windows-1252 lacks
// are touched (a global filter), Cyrillic by the BGN romanisation that
// writes "Yuriy Zhukov", every other script to Latin, then to ASCII letters.
class Latin {
public:
    static Latin& Instance()
    {
        static Latin latin;
        return latin;
    }

    // NFC first, so that a letter and its combining accent that Windows-1252
    // holds as one character stay one.
    std::string Transliterate(std::string_view utf8)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString text = nfc_->normalize(
            icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size()))), status);
        if (U_FAILURE(status))
            text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
        if (transliterator_) {
            // ICU's transliterators are not to be shared between threads.
            const std::lock_guard<std::mutex> lock(mutex_);
            transliterator_->transliterate(text);
        }
        std::string out;
        text.toUTF8String(out);
        return out;
    }

private:
    Latin()
    {
        UErrorCode status = U_ZERO_ERROR;
        nfc_ = icu::Normalizer2::getNFCInstance(status);
        icu::UnicodeString keep = u"[^\\u0000-\\u007F\\u00A0-\\u00FF";
        for (const char16_t code : kCp1252High)
            if (code)
                keep += code;
        keep += u"]";
        const icu::UnicodeString rules =
            u"::" + keep + u"; ::[:Cyrillic:] Russian-Latin/BGN; ::Any-Latin; ::Latin-ASCII;";
        UParseError where{};
        status = U_ZERO_ERROR;
        transliterator_.reset(
            icu::Transliterator::createFromRules(u"station-file", rules, UTRANS_FORWARD, where, status));
        if (U_FAILURE(status))
            transliterator_.reset();  // no ICU data: every such character becomes "?"
    }

    const icu::Normalizer2* nfc_ = nullptr;
    std::unique_ptr<icu::Transliterator> transliterator_;
    std::mutex mutex_;
};

}  // namespace

std::string StationText(std::string_view utf8, int line, bool& changed)
{
    bool foreign = false;  // a character the station file lacks
    for (std::size_t i = 0; i < utf8.size();) {
        // Printable ASCII, nearly every character of a log, a byte a step.
        if (const unsigned char c = static_cast<unsigned char>(utf8[i]); c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        unsigned code = 0;
        if (!NextCodePoint(utf8, i, code))
            throw LogError(line, "text that is not UTF-8");
        if (code < 0x20 && code != '\t')
            throw LogError(line, "a control character inside a call sign, name or comment");
        foreign = foreign || !InCp1252(code);
    }
    std::string out;
    if (!foreign) {
        out.assign(utf8);
    } else {
        changed = true;
        const std::string latin = Latin::Instance().Transliterate(utf8);
        // What is left over has no Latin letters: "?", a combining accent
        // (on the letter before it) nothing.
        out.reserve(latin.size());
        for (std::size_t i = 0; i < latin.size();) {
            const std::size_t start = i;
            unsigned code = 0;
            if (!NextCodePoint(latin, i, code)) {
                out += '?';
                i = start + 1;
            } else if (code < 0x20 && code != '\t') {
                throw LogError(line, "a control character inside a call sign, name or comment");
            } else if (InCp1252(code)) {
                out.append(latin, start, i - start);
            } else if (!(code >= 0x300 && code < 0x370)) {
                out += '?';
            }
        }
    }
    // Blanks at either end, the no-break space among them, are no part of a
    // cell (the table trims them as well).
    auto blankAt = [&out](std::size_t at) -> std::size_t {
        if (at < out.size() && (out[at] == ' ' || out[at] == '\t'))
            return 1;
        return out.compare(at, 2, "\xC2\xA0") == 0 ? 2 : 0;
    };
    std::size_t begin = 0;
    while (const std::size_t n = blankAt(begin))
        begin += n;
    std::size_t end = out.size();
    while (end > begin) {
        if (out[end - 1] == ' ' || out[end - 1] == '\t')
            --end;
        else if (end - begin >= 2 && out.compare(end - 2, 2, "\xC2\xA0") == 0)
            end -= 2;
        else
            break;
    }
    return out.substr(begin, end - begin);
}

std::string UpperCall(std::string_view utf8)
{
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
    icu::UnicodeString out;
    for (int32_t at = 0; at < text.length();) {
        const UChar32 c = text.char32At(at);
        icu::UnicodeString one(c);
        icu::UnicodeString upper = one;
        upper.toUpper(icu::Locale::getRoot());
        bool fits = true;
        for (int32_t k = 0; k < upper.length();) {
            const UChar32 u = upper.char32At(k);
            fits = fits && InCp1252(unsigned(u));
            k += U16_LENGTH(u);
        }
        out += fits ? upper : one;
        at += U16_LENGTH(c);
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace logs::detail
