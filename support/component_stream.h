// The class library's binary component stream, as far as fonts need it.
//
// Layout: the signature "TPF0", then one object:
//   [prefix byte 0xF0 | flags, (flags & 2: child position as typed integer)]
//   class name (short string), object name (short string),
//   properties: name (short string) and typed value, until a 0 byte,
//   children: objects, until a 0 byte.
// A short string is one length byte and that many bytes. A typed value is a
// type byte (ComponentValueType) and its payload.
//
// The reader parses any stream of this form, keeping every value, so that
// properties it has no use for are passed over safely; every length and
// count is checked against the bytes left, and damage of any kind is a
// platform::ReadError. Nesting (lists, collections, children) is limited to
// kMaxComponentNesting levels.
//
// Font streams are the stream of an edit control ("TEdit") whose font
// properties ("Font.Charset", "Font.Color", "Font.Height", "Font.Name",
// "Font.Style", and when not default "Font.Orientation", "Font.Pitch",
// "Font.Quality") are followed by "ParentFont" = False. The writer uses
// what the class library itself writes: the smallest of int8/int16/int32
// for integers, identifiers for named colours, charsets, pitches and
// qualities, a short string for an ASCII face name and a wide string
// (UTF-16) for any other, since every reader of the format takes that type.
// The object name is empty, as for an edit made at run time.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/binary_file.h"
#include "platform/font_value.h"

namespace support {

inline constexpr int kMaxComponentNesting = 64;

enum class ComponentValueType : std::uint8_t {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,  // 10-byte x87 float
    String = 6,    // short string, narrow text
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,      // int32 length, bytes
    Set = 11,         // short strings until an empty one
    LongString = 12,  // int32 length, narrow text
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,  // int64, scaled by 10000
    Date = 17,      // double, days
    WideString = 18,  // int32 count of UTF-16 units, units
    Int64 = 19,
    Utf8String = 20,  // int32 length, UTF-8 bytes
    Double = 21,
};

struct ComponentProperty;
struct ComponentValue;

// One item of a collection: optional order index and its property list.
struct ComponentCollectionItem {
    std::optional<std::int64_t> order;
    std::vector<ComponentProperty> properties;
};

struct ComponentValue {
    ComponentValueType type = ComponentValueType::Null;
    std::int64_t integer = 0;  // Int8..Int64; Currency as stored (x 10000)
    double real = 0;           // Extended, Single, Double, Date; Currency value
    QString text;              // String, LongString, WideString, Utf8String, Ident
    QByteArray bytes;          // Binary
    QStringList members;       // Set
    std::vector<ComponentValue> list;                // List
    std::vector<ComponentCollectionItem> items;      // Collection

    bool IsInteger() const
    {
        return type == ComponentValueType::Int8 || type == ComponentValueType::Int16
            || type == ComponentValueType::Int32;
    }
    bool IsText() const
    {
        return type == ComponentValueType::String || type == ComponentValueType::LongString
            || type == ComponentValueType::WideString || type == ComponentValueType::Utf8String;
    }
};

struct ComponentProperty {
    QString name;
    ComponentValue value;
};

struct ComponentObject {
    int flags = 0;  // prefix flags: 1 inherited, 2 child position, 4 inline
    std::int64_t childPosition = 0;
    QString className;
    QString objectName;
    std::vector<ComponentProperty> properties;
    std::vector<ComponentObject> children;
};

// Parses a whole stream (signature and root object); bytes after the root
// object are ignored, as the class library does.
ComponentObject ReadComponentStream(const QByteArray& stream);

// The font of the edit control in the stream: the default font with every
// font property of the stream applied in stream order. Property names and
// identifiers are matched without regard to case; other properties are
// ignored; a font property of the wrong type or an unknown identifier is a
// ReadError.
platform::FontValue ReadEditFont(const QByteArray& stream);
platform::FontValue ReadEditFont(QByteArrayView stream);
// The same answer, remembered for the thread: valid until the next call.
const platform::FontValue& ReadEditFontCached(QByteArrayView stream);

// The stream of an edit control carrying the font.
QByteArray WriteEditFont(const platform::FontValue& font);

// Identifier maps of the stream. Colour: the named colours and the system
// colours (flag | index); charset: the GDI charset names.
std::optional<platform::TColor> ColourFromIdent(const QString& ident);
QString IdentFromColour(platform::TColor colour);  // empty when unnamed
std::optional<int> CharsetFromIdent(const QString& ident);
QString IdentFromCharset(int charset);  // empty when unnamed

}  // namespace support
