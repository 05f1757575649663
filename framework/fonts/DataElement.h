#pragma once
// The value tree of the descriptor language: a command is a list of values, each a
// single text or a nested list.
#include <string>
#include <vector>

namespace Lumo {

class DataElement {
public:
    explicit DataElement(bool list) : isList(list) {}
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
    virtual ~DataElement() = default;
    // A deep copy owned by the caller.
    virtual DataElement* Clone() const = 0;

    bool isList;
};

class SingleDataElement : public DataElement {
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(const std::string& text) : DataElement(false), value(text) {}
    SingleDataElement(const SingleDataElement&) = default;
    DataElement* Clone() const override;

    std::string value;
};

// Owns its children.
class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;
    DataElement* Clone() const override;

    std::vector<DataElement*> children;
};

}  // namespace Lumo
