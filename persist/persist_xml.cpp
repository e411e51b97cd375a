#include "persist/persist_xml.h"

#include <cstdio>
#include <cstring>

#include "persist/persist_exception.h"
#include "platform/regular_file.h"

namespace persist_xml {

namespace {

struct CXmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using CXmlText = std::unique_ptr<xmlChar, CXmlCharDeleter>;

bool isLatin1Pair(const unsigned char* p) { return (p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80; }

// True when the text of `size` bytes needs no conversion: the document is
// not ISO-8859-1, or the text is ASCII only (most are).
bool isPlain(const unsigned char* text, std::size_t size, bool latin1)
{
    unsigned char high = 0;
    if (latin1) {
        for (std::size_t i = 0; i < size; ++i) {
            high |= text[i];
        }
    }
    return !(high & 0x80);
}

// Code points up to 255 become single bytes again; anything beyond (only
// possible through a character reference) keeps its UTF-8 form. A plain
// text goes in at once, any other a run at a time.
void appendText(std::string& out, const xmlChar* text, bool latin1)
{
    if (!text) {
        return;
    }
    const unsigned char* p = text;
    const std::size_t size = std::strlen(reinterpret_cast<const char*>(p));
    if (isPlain(p, size, latin1)) {
        out.append(reinterpret_cast<const char*>(p), size);
        return;
    }
    for (;;) {
        const unsigned char* run = p;
        while (*p && !isLatin1Pair(p)) {
            ++p;
        }
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (!*p) {
            return;
        }
        out += static_cast<char>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
        p += 2;
    }
}

void collectText(std::string& out, const xmlNode* node, bool latin1)
{
    for (const xmlNode* child = node->children; child; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            appendText(out, child->content, latin1);
            break;
        case XML_ELEMENT_NODE:
            collectText(out, child, latin1);
            break;
        case XML_ENTITY_REF_NODE:
            // Expanding declared entities would let a small file grow into
            // an enormous text; the writer never produces them.
            throw CPersistException("PERSIST::xmlLoadLoop - entity reference (&%s;) not supported !",
                                    nodeName(child));
        // Comments and processing instructions add nothing to the text.
        default:
            break;
        }
    }
}

int readChunk(void* context, char* buffer, int length)
{
    std::FILE* file = static_cast<std::FILE*>(context);
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(length), file);
    // The parser takes 0 as the end of the input, so a read error must become -1 or a truncated
    // document would look complete.
    return n == 0 && std::ferror(file) ? -1 : static_cast<int>(n);
}

int closeFile(void* context) { return std::fclose(static_cast<std::FILE*>(context)) == 0 ? 0 : -1; }

}  // namespace

xmlDoc* parseFile(const char* file, std::string* refusal)
{
    if (!file) {
        return nullptr;
    }
    std::string error;
    std::FILE* stream = openRegularFile(file, error);
    if (!stream) {
        if (refusal && error == NOT_A_REGULAR_FILE) {
            *refusal = error;
        }
        return nullptr;
    }
    return parseStream(stream, file);
}

xmlDoc* parseStream(std::FILE* stream, const char* file)
{
    if (!stream) {
        return nullptr;
    }
    // Quiet: the caller reports the failure in its own message. Compact:
    // short texts (most are the white space between elements) are kept in
    // their node instead of an allocation of their own; the tree is only
    // read. The parser closes the stream whatever the outcome.
    return xmlReadIO(readChunk, closeFile, stream, file, nullptr,
                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
}

bool isLatin1(const xmlDoc* doc)
{
    if (!doc || !doc->encoding) {
        return false;
    }
    return xmlStrcasecmp(doc->encoding, BAD_CAST "ISO-8859-1") == 0 ||
           xmlStrcasecmp(doc->encoding, BAD_CAST "latin1") == 0;
}

std::optional<std::string> attribute(xmlNode* node, const char* name)
{
    if (!node || node->type != XML_ELEMENT_NODE) {
        return std::nullopt;
    }
    // xmlGetProp() returns an allocated copy, freed by CXmlText after the string is built. An
    // attribute that is present but empty gives an empty string, not nullopt.
    CXmlText value(xmlGetProp(node, BAD_CAST name));
    if (!value) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(value.get()));
}

std::string nodeText(const xmlNode* node)
{
    std::string text;
    if (node) {
        collectText(text, node, isLatin1(node->doc));
    }
    return text;
}

void appendNodeText(std::string& out, const xmlNode* node, bool latin1)
{
    if (node) {
        collectText(out, node, latin1);
    }
}

bool nodeTextInPlace(const xmlNode* node, bool latin1, const char*& text, std::size_t& size)
{
    const xmlNode* child = node ? node->children : nullptr;
    if (!child || child->next || !child->content ||
        (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE)) {
        return false;
    }
    text = reinterpret_cast<const char*>(child->content);
    size = std::strlen(text);
    return isPlain(child->content, size, latin1);
}

}  // namespace persist_xml
