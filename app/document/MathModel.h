#pragma once

#include "app/document/ModelSettings.h"
#include "kvMath/component/Component.h"
#include "kvMath/core/Strings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace kv {

// One math model: the counter range and resolution of the plot, the limits of its
// two axes and the model text, stored in .mat files. The numeric fields are the
// storage the evaluator's variables read, so they stay 80-bit extended values.
class TMathModel : public TComponent {
public:
    explicit TMathModel(TComponent* owner = nullptr) : TComponent(owner) {}

    const char* ClassName() const override { return "TMathModel"; }

    // The saved settings in file order; every list of them is driven from here.
    static const std::array<TModelSetting, 7> Settings;
    long double Value(const TModelSetting& setting) const { return this->*setting.Field; }
    // The resolution takes a value in the 32-bit integer range (ParseSetting's).
    void SetValue(const TModelSetting& setting, long double value);
    // The settings of a new model: counter 0 to 99 in 100 points, both axes -1 to 1.
    void SetDesignDefaults();

    long double CounterStart = 0;
    long double CounterEnd = 0;
    long double XAxisStart = 0;
    long double XAxisEnd = 0;
    long double YAxisStart = 0;
    long double YAxisEnd = 0;
    int32_t CounterResolution() const { return FCounterResolution; }
    void SetCounterResolution(int32_t value);

    // The model text: a line list the document refers to and never owns.
    TStrings* Model = nullptr;

    // Not saved: the counter while a plot runs, and the current file.
    long double Counter = 0;
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& path);
    // Told of every new file name (the main window shows it).
    std::function<void(const std::string& path)> OnFileNameChange;

    // Written as every file is (app/file/OutputFile.h): whole or not at all;
    // any failure is EFCreateError "Cannot create file <path>".
    void WriteToFile(const std::string& path) const;
    void ReadFromFile(const std::string& path);
    void ReadFromStream(std::istream& in);
    void WriteToStream(std::ostream& out) const;

    void WriteProperties(TWriter& writer) const override;
    void ReadProperty(std::span<const std::string> path, TReader& reader) override;

private:
    void ReadModel(std::span<const std::string> path, TReader& reader);

    int32_t FCounterResolution = 0;
    long double FCounterResolutionValue = 0;
    std::string FFileName;
};

} // namespace kv
