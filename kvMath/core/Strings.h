#pragma once

#include "kvMath/core/Export.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kv KV_API {

// A list of text lines of 8-bit characters, as the document stores its model
// text. The equation editor offers its own lines through this interface; hosts
// without an editor use TStringList.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    virtual void Clear() = 0;
    virtual void Add(const std::string& line) = 0;
};

// Lines held in memory; every change fires OnChange, as an editor's would.
class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(std::vector<std::string> lines) : FLines(std::move(lines)) {}

    int Count() const override { return static_cast<int>(FLines.size()); }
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
    const std::vector<std::string>& Lines() const { return FLines; }

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }

    std::vector<std::string> FLines;
};

} // namespace kv
