#pragma once

#include <string>
#include <vector>

// The component base: an owner that frees what it owns, and a name.
// Published properties are streamed by the classes that declare them (see
// the property stream), which write only values that differ from their defaults.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;

    // Called once a component has been read from a stored form.
    virtual void Loaded() {}

private:
    void Insert(TComponent* child);
    void Remove(TComponent* child);

    TComponent* FOwner;
    std::string FName;
    std::vector<TComponent*> FComponents;
};
