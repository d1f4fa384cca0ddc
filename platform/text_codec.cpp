/*
 * Converts narrow text in Windows code pages to and from QString through iconv, with UTF-8 as the
 * step between. CodePageOfCharSet turns a font's character set into a code page for FromCodePage,
 * which handles 936 and 0 on paths of their own. The iconv conversions share one loop,
 * Converter::Run, which puts a replacement in for input it cannot convert and goes on. Converters
 * are kept per thread and reused.
 */
#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <stdexcept>

namespace platform {

namespace {

// One converter per direction and thread; iconv_open is too slow per call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between UTF-8 and GBK");
    }
    ~Converter() { iconv_close(cd_); }

    // Converts input; onBad is appended for each undecodable unit, whose
    // length badLength(ptr) tells how far to skip.
    template <typename SkipFn>
    QByteArray Run(const QByteArray& input, const QByteArray& replacement, SkipFn skip)
    {
        // The converter is reused, so any state the last call left behind is cleared first.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        out.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = size_t(input.size());
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            const size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            if (r != size_t(-1))
                break;
            if (errno == E2BIG) {
                // iconv has already moved in and outPtr past what it converted, so the loop goes
                // on from there. resize may move the buffer, hence the saved offset.
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: replace the offending unit and go on.
            if (outLeft < size_t(replacement.size())) {
                // 20 undecodable bytes need 60 bytes of U+FFFD, but the buffer starts with 56:
                // after 18 of them only 2 are left, so it grows to 115.
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2 + replacement.size());
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            std::memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
            outPtr += replacement.size();
            outLeft -= size_t(replacement.size());
            // The cap keeps a character cut off at the end from skipping past the input.
            const size_t n = std::min(inLeft, skip(in, inLeft));
            in += n;
            inLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(outPtr - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

// Reads the length from the lead byte, so a four-byte character becomes one '?' and not four: 0xF0
// >> 3 is 0x1E. A stray continuation byte counts as 1.
size_t Utf8Length(const char* p, size_t)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

size_t OneByte(const char*, size_t) { return 1; }

}  // namespace

QByteArray ToCodePage936(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    thread_local Converter converter("GBK", "UTF-8");
    return converter.Run(text.toUtf8(), QByteArray("?"), Utf8Length);
}

QString FromCodePage936(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    thread_local Converter converter("UTF-8", "GBK");
    return QString::fromUtf8(converter.Run(bytes, QByteArray("\xEF\xBF\xBD"), OneByte));
}

int CodePageOfCharSet(int charSet)
{
    switch (charSet) {
    case 0: return 1252;
    case 2: return 0;
    case 128: return 932;
    case 129: return 949;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 936;
    }
}

QString FromCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == 936)
        return FromCodePage936(bytes);
    if (codePage == 0)
        return QString::fromLatin1(bytes);
    if (bytes.isEmpty())
        return QString();
    thread_local std::map<int, std::unique_ptr<Converter>> converters;
    std::unique_ptr<Converter>& c = converters[codePage];
    // If iconv does not know the code page, the constructor throws and the entry stays empty, so
    // the next call tries again.
    if (!c)
        c = std::make_unique<Converter>("UTF-8", ("CP" + std::to_string(codePage)).c_str());
    return QString::fromUtf8(c->Run(bytes, QByteArray("\xEF\xBF\xBD"), OneByte));
}

bool IsLeadByte(int codePage, unsigned char c)
{
    switch (codePage) {
    case 932:
        // 0xA0 to 0xDF start no pair here: 0xB1 is a lead byte in 936 but not in 932.
        return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950:
        return c >= 0x81 && c <= 0xFE;
    default:
        return false;
    }
}

}  // namespace platform
