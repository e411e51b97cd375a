#ifndef VORBIX_PERSIST_PERSIST_XML_H
#define VORBIX_PERSIST_PERSIST_XML_H

// Owning wrappers and small readers over libxml2, so that every way out of
// a load frees the document and the attribute strings.

#include <libxml/parser.h>
#include <libxml/tree.h>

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

// The node's name; "" for a node without one.
const char* nodeName(const xmlNode* node);
bool isNamed(const xmlNode* node, const char* name);

std::optional<std::string> attribute(xmlNode* node, const char* name);

// The text of a node and its descendants, as single bytes: a document
// declared ISO-8859-1 gives back the bytes that were written.
std::string nodeText(const xmlNode* node);

}  // namespace persist_xml

#endif
