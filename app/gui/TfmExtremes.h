#pragma once

#include "app/plot/Extremes.h"

#include <QDialog>

#include <vector>

class QLabel;
class QTreeWidget;

namespace kv {

// Curve > Extremes' list: for each curve its smallest and largest X and Y,
// each with its value, its counter C and the point's X and Y there, in the
// user's number format. A tool window that stays beside the main one.
class TfmExtremes : public QDialog {
    Q_OBJECT

public:
    explicit TfmExtremes(QWidget& window);

    void Show(const std::vector<TExtreme>& extremes);
    QTreeWidget& List() const { return *FList; }

private:
    QTreeWidget* FList = nullptr;
    QLabel* FNote = nullptr;
};

} // namespace kv
