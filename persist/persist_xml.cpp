/*
 * Loads an XML file into a libxml2 tree and reads names, attributes and text out of it.
 * parseFile() opens the file itself and hands the stream to the parser, which pulls bytes through
 * readChunk() and finishes with closeFile(). For text, nodeText() looks up the declared encoding
 * once, then collectText() walks the subtree in document order and appendText() converts each
 * piece.
 */
#include "persist/persist_xml.h"

#include <cstdio>

#include "persist/persist_exception.h"
#include "platform/regular_file.h"

namespace persist_xml {

namespace {

struct CXmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using CXmlText = std::unique_ptr<xmlChar, CXmlCharDeleter>;

bool isLatin1(const xmlDoc* doc)
{
    if (!doc || !doc->encoding) {
        return false;
    }
    return xmlStrcasecmp(doc->encoding, BAD_CAST "ISO-8859-1") == 0 ||
           xmlStrcasecmp(doc->encoding, BAD_CAST "latin1") == 0;
}

// Code points up to 255 become single bytes again; anything beyond (only
// possible through a character reference) keeps its UTF-8 form.
void appendText(std::string& out, const xmlChar* text, bool latin1)
{
    if (!text) {
        return;
    }
    const unsigned char* p = text;
    while (*p) {
        // libxml2 holds text as UTF-8, where U+0080 to U+00FF take two bytes led by C2 or C3. For
        // example C3 A9 gives (03 << 6) | 29 = E9. A lead byte at the end of the string is
        // followed by the terminating zero, which fails the second test, so p never steps past it.
        if (latin1 && (p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80) {
            out += static_cast<char>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            out += static_cast<char>(*p++);
        }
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
        // Only the refusal of a non-regular file is passed on; after other open failures `refusal`
        // keeps its old content.
        if (refusal && error == NOT_A_REGULAR_FILE) {
            *refusal = error;
        }
        return nullptr;
    }
    // Quiet: the caller reports the failure in its own message. The parser
    // closes the stream whatever the outcome.
    return xmlReadIO(readChunk, closeFile, stream, file, nullptr,
                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

const char* nodeName(const xmlNode* node)
{
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

bool isNamed(const xmlNode* node, const char* name)
{
    return node && node->name && xmlStrcmp(node->name, BAD_CAST name) == 0;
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

}  // namespace persist_xml
