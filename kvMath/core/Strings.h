#pragma once

#include "kvMath/core/Export.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kv KV_API {

// A list of text lines of 8-bit characters, as the document stores its model
// text (RebuildEquations reads one, the editor's Lines() is one). Nothing
// here raises but std::bad_alloc where lines are added, what OnChange throws,
// and TStringList::Strings as said. The equation editor offers its own lines through this interface; hosts
// without an editor use TStringList.
class TStrings {
public:
    virtual ~TStrings() = default;
    // How many lines there are.
    virtual int Count() const = 0;
    // The line at a 0-based index.
    virtual std::string Strings(int index) const = 0;
    // Removes every line.
    virtual void Clear() = 0;
    // Appends a line.
    virtual void Add(const std::string& line) = 0;
};

// Lines held in memory; every change fires OnChange, as an editor's would.
class TStringList : public TStrings {
public:
    TStringList() = default;
    // A list holding those lines.
    explicit TStringList(std::vector<std::string> lines) : FLines(std::move(lines)) {}

    int Count() const override { return static_cast<int>(FLines.size()); }
    // The line at a 0-based index; std::out_of_range outside the list.
    std::string Strings(int index) const override { return FLines.at(static_cast<std::size_t>(index)); }
    void Clear() override
    {
        FLines.clear();
        Changed();
    }
    void Add(const std::string& line) override
    {
        FLines.push_back(line);
        Changed();
    }
    // Every line, in order.
    const std::vector<std::string>& Lines() const { return FLines; }

    std::function<void()> OnChange; // after every change of the lines

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }

    std::vector<std::string> FLines;
};

} // namespace kv
