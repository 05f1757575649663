/*
 * Deep copying and freeing of the value tree: a list clones its children through the virtual Clone
 * and deletes them in its destructor, so both reach the whole tree and a copy shares no child with
 * its source.
 */
#include "fonts/DataElement.h"

namespace Lumo {

DataElement* SingleDataElement::Clone() const { return new SingleDataElement(*this); }

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    children.reserve(other.children.size());
    for (const DataElement* child : other.children)
        children.push_back(child->Clone());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (&other == this)
        return *this;
    // Clone first: the other list may be a descendant of this one.
    std::vector<DataElement*> copies;
    copies.reserve(other.children.size());
    for (const DataElement* child : other.children)
        copies.push_back(child->Clone());
    // From here until the move below, children holds pointers to deleted elements.
    for (DataElement* child : children)
        delete child;
    children = std::move(copies);
    return *this;
}

ListDataElement::~ListDataElement()
{
    for (DataElement* child : children)
        delete child;
}

DataElement* ListDataElement::Clone() const { return new ListDataElement(*this); }

}  // namespace Lumo
