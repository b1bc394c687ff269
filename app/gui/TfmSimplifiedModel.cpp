/*
 * Shows an evaluator's model as a tree that is a snapshot, rebuilt whole each time. Showing the
 * window or calling Refresh while it is visible leads to FormShow, which clears the tree and lets
 * a visitor append items as the model is walked. The evaluator is borrowed: a notification
 * registered with it clears the pointer when it goes away, and the window withdraws that
 * notification before it takes another evaluator or is destroyed.
 */
#include "app/gui/TfmSimplifiedModel.h"

#include "app/gui/FormDefaults.h"
#include "app/gui/FormDialogs.h"
#include "app/viewer/ModelTree.h"
#include "kvMath/editor/Windows1252.h"
#include "kvMath/evaluator/Evaluator.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace kv {

namespace {

// Turns the visited nodes into tree items, appended as they come, so that an
// error part-way leaves the items before it in the tree.
class TTreeFiller final : public TModelTreeVisitor {
public:
    explicit TTreeFiller(QTreeWidget& tree) : FTree(tree) {}

    void BeginNode(const std::string& caption) override
    {
        // FOpen holds the path from the top item to the one now open, and its last entry is the
        // parent of the next. Begin A, begin B, end, begin C puts B and C both under A; with
        // nothing open the item goes to the top level.
        auto* item = FOpen.empty() ? new QTreeWidgetItem(&FTree) : new QTreeWidgetItem(FOpen.back());
        item->setText(0, FromWindows1252(caption));
        item->setFlags(item->flags() | Qt::ItemIsEditable); // editable in place, never read back
        FOpen.push_back(item);
    }
    // Needs a BeginNode before it, as the stack must not be empty. The item stays in the tree,
    // which owns it.
    void EndNode() override { FOpen.pop_back(); }

private:
    QTreeWidget& FTree;
    std::vector<QTreeWidgetItem*> FOpen;
};

} // namespace

TfmSimplifiedModel::TfmSimplifiedModel(TFormDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Tool), FDialogs(dialogs)
{
    SetUpWindow();
    CreateTree();
    CentreOnScreen(*this);
}

// The notification captures this window, so it must not outlive it.
TfmSimplifiedModel::~TfmSimplifiedModel() { ForgetEvaluator(); }

void TfmSimplifiedModel::SetUpWindow()
{
    setObjectName(QStringLiteral("fmSimplifiedModel"));
    setWindowTitle(QStringLiteral("Simplified model"));
    setFont(FormFont());
    resize(394, 404);
}

void TfmSimplifiedModel::CreateTree()
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    // While the tree has the focus, key presses go to it and not to the window, so Esc is caught
    // through the filter.
    TreeView1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView1);
}

void TfmSimplifiedModel::SetEvaluator(TkvMathEvaluator* evaluator)
{
    // Setting the same evaluator again keeps the one registration it already has.
    if (evaluator == FEvaluator)
        return;
    ForgetEvaluator();
    FEvaluator = evaluator;
    // The callback only clears the pointer, so that ForgetEvaluator later makes no call on an
    // evaluator that is gone.
    if (FEvaluator)
        FEvaluatorNotification = FEvaluator->FreeNotification([this] { FEvaluator = nullptr; });
}

void TfmSimplifiedModel::ForgetEvaluator()
{
    if (FEvaluator)
        FEvaluator->RemoveFreeNotification(FEvaluatorNotification);
    FEvaluator = nullptr;
}

void TfmSimplifiedModel::FormShow()
{
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    bool filled = false;
    RunCommand(FDialogs, [&] {
        if (FEvaluator) {
            TTreeFiller filler(*TreeView1);
            VisitModelTree(*FEvaluator, LocaleDecimalSeparator(), filler);
        }
        // Reached only when the walk ends without an exception. With no evaluator it is reached
        // too, and the tree is simply empty.
        filled = true;
    });
    TreeView1->setUpdatesEnabled(true);
    if (filled)
        TreeView1->expandAll();
}

bool TfmSimplifiedModel::FormKeyPress(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

// The qualifier is needed: the plain name would find this method, which takes one argument, and
// hide the free function.
void TfmSimplifiedModel::ShowBeside(const QWidget& window) { kv::ShowBeside(*this, window); }

void TfmSimplifiedModel::Refresh()
{
    // A hidden viewer can skip the work, since its next showing fills the tree anyway.
    if (isVisible())
        FormShow();
}

void TfmSimplifiedModel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) // the window system re-showing a minimised window takes no new snapshot
        return;
    FormShow();
}

void TfmSimplifiedModel::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyPress(*event))
        QWidget::keyPressEvent(event);
}

bool TfmSimplifiedModel::eventFilter(QObject* watched, QEvent* event)
{
    // True stops the event here, so the tree does not get Esc; other keys return false and reach
    // it as usual.
    if (watched == TreeView1 && event->type() == QEvent::KeyPress)
        return FormKeyPress(static_cast<QKeyEvent&>(*event));
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
