#ifndef VORBIX_PERSIST_PERSIST_XML_H
#define VORBIX_PERSIST_PERSIST_XML_H

// Owning wrappers and small readers over libxml2, so that every way out of
// a load frees the document and the attribute strings.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace persist_xml {

struct CDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using CXmlDoc = std::unique_ptr<xmlDoc, CDocDeleter>;

// Null when the file cannot be read or is not well-formed. Only a regular
// file is read: anything else (a FIFO would block the reader for good) is
// refused unread, and `refusal`, when given, says so.
xmlDoc* parseFile(const char* file, std::string* refusal = nullptr);
// The same from a stream opened by openRegularFile, which it closes; `file`
// names it.
xmlDoc* parseStream(std::FILE* stream, const char* file);

// The node's name; "" for a node without one. Inline, as the next: the
// reader asks them of every node, several times.
inline const char* nodeName(const xmlNode* node)
{
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}
inline bool isNamed(const xmlNode* node, const char* name)
{
    // Most nodes differ in the first letter.
    return node && node->name && node->name[0] == static_cast<unsigned char>(name[0]) &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::optional<std::string> attribute(xmlNode* node, const char* name);

// The text of a node and its descendants, as single bytes: a document
// declared ISO-8859-1 gives back the bytes that were written.
std::string nodeText(const xmlNode* node);
// The same appended to `out`, `latin1` being isLatin1 of the node's
// document (asked once for many nodes).
void appendNodeText(std::string& out, const xmlNode* node, bool latin1);
bool isLatin1(const xmlDoc* doc);
// The node's text where it lies in the tree, when that is already what
// appendNodeText would give (one text child, nothing to convert back):
// true, with `text` and `size` set; false otherwise.
bool nodeTextInPlace(const xmlNode* node, bool latin1, const char*& text, std::size_t& size);

}  // namespace persist_xml

#endif
