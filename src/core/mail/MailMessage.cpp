/*
 * Turns raw message bytes into a TMailMessage through GMime, and rewrites a raw message's Subject
 * header by editing its bytes. Both parse entry points initialise GMime once, wrap the input in a
 * GMime stream and hand it to ParseStream. ParseStream takes the subject from the raw header, the
 * first mailbox of From or Sender, the first recipient, the date, and a body from the first
 * plain-text part, falling back to a rough HTML-to-text pass. ReplaceSubject does no MIME parsing:
 * it scans header lines by hand and splices in a new Subject line.
 */
#include "mail/MailMessage.h"

#include <gmime/gmime.h>

#include <cctype>
#include <mutex>
#include <string>

namespace ts {

namespace {

void InitGMime()
{
    static std::once_flag once;
    // call_once runs g_mime_init a single time even when several reader threads parse at once, and
    // each public function calls InitGMime before touching GMime.
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <typename T>
class TGObject {
public:
    // Takes over one reference, which may be null; copying is deleted so that the reference is
    // released exactly once.
    explicit TGObject(T* object) : object_(object) {}
    ~TGObject()
    {
        if (object_ != nullptr)
            g_object_unref(object_);
    }
    TGObject(const TGObject&) = delete;
    TGObject& operator=(const TGObject&) = delete;
    T* get() const { return object_; }

private:
    T* object_;
};

std::string TakeGString(char* text)
{
    // Takes ownership of a GLib-allocated string, copies it into a std::string and frees it; null
    // yields an empty string.
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

// Valid UTF-8 as it is; anything else read in the charsets GMime guesses.
std::string AsUtf8(std::string text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    return TakeGString(g_mime_utils_decode_8bit(nullptr, text.data(), text.size()));
}

// Returns the first plain mailbox in list order, looking recursively into group members; groups
// with no mailbox are passed over, and an empty or null list yields "".
std::string FirstAddress(InternetAddressList* list)
{
    if (list == nullptr)
        return std::string();
    for (int k = 0; k < internet_address_list_length(list); ++k) {
        InternetAddress* address = internet_address_list_get_address(list, k);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            return AsUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            std::string member = FirstAddress(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
            if (!member.empty())
                return member;
        }
    }
    return std::string();
}

// Pointers borrowed from the parsed message, valid only while that message object is alive.
struct TBodyParts {
    GMimeTextPart* Plain = nullptr;
    GMimeTextPart* Html = nullptr;
};

// Callback for g_mime_message_foreach (the parent argument is unused); each slot keeps the first
// matching non-attachment part, and later parts of that type are ignored.
void FindBodyParts(GMimeObject*, GMimeObject* part, gpointer data)
{
    auto& found = *static_cast<TBodyParts*>(data);
    if (!GMIME_IS_TEXT_PART(part) || g_mime_part_is_attachment(GMIME_PART(part)))
        return;
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (found.Plain == nullptr && g_mime_content_type_is_type(type, "text", "plain"))
        found.Plain = GMIME_TEXT_PART(part);
    else if (found.Html == nullptr && g_mime_content_type_is_type(type, "text", "html"))
        found.Html = GMIME_TEXT_PART(part);
}

// Case-insensitive prefix test at position at; only the text side is lowered, so name must be
// lowercase, and at must not exceed text.size() because the subtraction is unsigned.
bool NameIs(std::string_view text, std::size_t at, std::string_view name)
{
    if (text.size() - at < name.size())
        return false;
    for (std::size_t k = 0; k < name.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != name[k])
            return false;
    return true;
}

// The text of an HTML part: tags, scripts and styles left out, common entities read.
std::string HtmlText(std::string_view html)
{
    std::string text;
    std::size_t k = 0;
    while (k < html.size()) {
        if (html[k] == '<') {
            // On a script or style tag, k jumps to its closing tag (or to the end), and the '>'
            // search below then skips that closing tag, so the content between them never reaches
            // the text.
            for (const std::string_view skipped : {std::string_view("script"), std::string_view("style")})
                if (NameIs(html, k + 1, skipped)) {
                    const std::string close = "</" + std::string(skipped);
                    std::size_t end = k + 1;
                    while (end < html.size() && !NameIs(html, end, close))
                        ++end;
                    k = end;
                }
            // A prefix match, so any tag whose name starts with one of these yields a newline.
            if (NameIs(html, k + 1, "br") || NameIs(html, k + 1, "p") || NameIs(html, k + 1, "/p")
                || NameIs(html, k + 1, "div"))
                text += '\n';
            const std::size_t end = html.find('>', k);
            k = end == std::string_view::npos ? html.size() : end + 1;
            continue;
        }
        if (html[k] == '&') {
            const std::size_t end = html.find(';', k);
            // An entity is only tried when a ';' follows within 10 characters. An unknown one
            // keeps its '&' as text and scanning goes on at the next character, so "&copy;" stays
            // literal.
            if (end != std::string_view::npos && end - k <= 10) {
                const std::string_view entity = html.substr(k + 1, end - k - 1);
                static const std::pair<std::string_view, const char*> named[] = {
                    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
                bool known = false;
                for (const auto& [name, replacement] : named)
                    if (entity == name) {
                        text += replacement;
                        known = true;
                    }
                // Numeric references in decimal or hex: "&#x41;" gives entity "#x41", digits "41"
                // read in base 16, code 65, appended as "A". The whole digit string must parse to
                // a valid code point, or the reference stays literal.
                if (!known && entity.size() > 1 && entity[0] == '#') {
                    const bool hex = entity[1] == 'x' || entity[1] == 'X';
                    const std::string digits(entity.substr(hex ? 2 : 1));
                    char* rest = nullptr;
                    const unsigned long code = std::strtoul(digits.c_str(), &rest, hex ? 16 : 10);
                    if (!digits.empty() && *rest == '\0' && code > 0 && code <= 0x10FFFF && g_unichar_validate(code)) {
                        // g_unichar_to_utf8 writes at most 6 bytes, so 8 is enough.
                        char buffer[8];
                        text.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(code), buffer)));
                        known = true;
                    }
                }
                if (known) {
                    k = end + 1;
                    continue;
                }
            }
        }
        text += html[k++];
    }
    return text;
}

// The decoded Subject header, unfolded, without the blanks after the colon. Unlike
// GMime's own subject it keeps trailing blanks: "Hi " and "Hi" are different subjects.
std::string SubjectOf(GMimeMessage* message)
{
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(message)), "Subject");
    const char* raw = header != nullptr ? g_mime_header_get_raw_value(header) : nullptr;
    if (raw == nullptr)
        return std::string();
    std::string value;
    for (const char* c = raw; *c != '\0'; ++c)
        if (*c != '\r' && *c != '\n' && (!value.empty() || (*c != ' ' && *c != '\t')))
            value += *c;
    return AsUtf8(TakeGString(g_mime_utils_header_decode_text(nullptr, value.c_str())));
}

std::string PartText(GMimeTextPart* part)
{
    return part != nullptr ? AsUtf8(TakeGString(g_mime_text_part_get_text(part))) : std::string();
}

TMailMessage ParseStream(GMimeStream* stream)
{
    TMailMessage result;
    // Each GMime object is held by a TGObject so that it is released on every return path,
    // including the early return for an unparsable message.
    TGObject<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    TGObject<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    // A message GMime cannot construct yields an empty TMailMessage with ReceivedTime 0.
    if (message.get() == nullptr)
        return result;

    result.Subject = SubjectOf(message.get());
    result.Sender = FirstAddress(g_mime_message_get_from(message.get()));
    if (result.Sender.empty())
        result.Sender = FirstAddress(g_mime_message_get_sender(message.get()));
    {
        // Unlike the From and Sender lists, this list is owned here and released at the end of the
        // block.
        TGObject<InternetAddressList> recipients(g_mime_message_get_all_recipients(message.get()));
        result.Recipient = FirstAddress(recipients.get());
    }
    if (GDateTime* date = g_mime_message_get_date(message.get()))
        result.ReceivedTime = g_date_time_to_unix(date);

    TBodyParts parts;
    g_mime_message_foreach(message.get(), FindBodyParts, &parts);
    if (GMIME_IS_TEXT_PART(g_mime_message_get_mime_part(message.get())) && parts.Plain == nullptr
        && parts.Html == nullptr) {
        // A single-part message marked as an attachment is still its own body.
        FindBodyParts(nullptr, g_mime_message_get_mime_part(message.get()), &parts);
    }
    // Plain text wins over HTML even when the HTML part comes first; with neither, Body stays
    // empty.
    if (parts.Plain != nullptr)
        result.Body = PartText(parts.Plain);
    else if (parts.Html != nullptr)
        result.Body = HtmlText(PartText(parts.Html));
    return result;
}

} // namespace

TMailMessage ParseMailMessage(std::string_view raw)
{
    InitGMime();
    // The bytes are copied into a GByteArray that the memory stream takes over, so the parse never
    // depends on raw outliving the stream.
    GByteArray* array = g_byte_array_new();
    g_byte_array_append(array, reinterpret_cast<const guint8*>(raw.data()), static_cast<guint>(raw.size()));
    TGObject<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(array));
    return ParseStream(stream.get());
}

TMailMessage ParseMailFile(int fd, std::int64_t offset, std::int64_t length)
{
    InitGMime();
    // The parser keeps the parts' content as pieces of this stream instead of copies.
    TGObject<GMimeStream> stream(g_mime_stream_fs_new_with_bounds(fd, offset, offset + length));
    // Without this, releasing the stream would close the caller's descriptor.
    g_mime_stream_fs_set_owner(GMIME_STREAM_FS(stream.get()), FALSE);
    return ParseStream(stream.get());
}

std::string ReplaceSubject(std::string_view raw, std::string_view subject)
{
    InitGMime();
    // The line ending of the first line is reused for the new header, so a CRLF message stays
    // CRLF.
    const std::size_t firstBreak = raw.find('\n');
    const std::string eol = firstBreak != std::string_view::npos && firstBreak > 0 && raw[firstBreak - 1] == '\r'
        ? "\r\n" : "\n";

    bool ascii = true;
    // Control characters, tab included, also force RFC 2047 encoding, along with any byte of 0x80
    // or above.
    for (const char c : subject)
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
            ascii = false;
    const std::string text(subject);
    const std::string value = ascii ? text : TakeGString(g_mime_utils_header_encode_text(nullptr, text.c_str(), "UTF-8"));
    const std::string header = "Subject: " + value + eol;

    // Header lines up to the first empty line; a line starting with a blank continues
    // the one before.
    std::size_t line = 0;
    while (line < raw.size()) {
        std::size_t end = raw.find('\n', line);
        end = end == std::string_view::npos ? raw.size() : end + 1;
        const std::string_view current = raw.substr(line, end - line);
        if (current == "\n" || current == "\r\n")
            break;
        // "Subject:" matches in any case and only at the start of a header line. Any following
        // lines that start with a space or tab belong to it and are removed with it. For example,
        // "Subject: x\n y\n\n" is replaced up to the empty line.
        if (NameIs(raw, line, "subject:")) {
            std::size_t stop = end;
            while (stop < raw.size() && (raw[stop] == ' ' || raw[stop] == '\t')) {
                const std::size_t next = raw.find('\n', stop);
                stop = next == std::string_view::npos ? raw.size() : next + 1;
            }
            return std::string(raw.substr(0, line)) + header + std::string(raw.substr(stop));
        }
        line = end;
    }
    // No Subject header: one is added at the end of the header lines.
    return std::string(raw.substr(0, line)) + header + std::string(raw.substr(line));
}

} // namespace ts
