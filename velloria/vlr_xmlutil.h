// Small helpers for walking layout and style documents.
#pragma once

#include "xml_node.h"
#include "xml_tag.h"

namespace zolvane::velloria {

// Comments and texts carry names too; only elements describe controls, items and colours.
inline bool isElement(const xml::XmlNode* node)
{
    return node != nullptr && node->getType() == xml::XmlTag::TAGTYPE_ELEMENT;
}

} // namespace zolvane::velloria
