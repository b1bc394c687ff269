#pragma once

#include <QWidget>

class QKeyEvent;
class QTreeWidget;

namespace kv {
class TFormDialogs;
class TkvMathEvaluator;

// The simplified-model viewer: a tool window beside the main window that
// shows the evaluator's registries and the compiled form of its equations as
// a tree, taken afresh at each showing and after each rebuild while it shows,
// so that it follows the editor. Esc closes (hides) it; it stays open while
// the user works in the main window.
class TfmSimplifiedModel : public QWidget {
    Q_OBJECT

public:
    // Errors while filling the tree show through the dialogs.
    explicit TfmSimplifiedModel(TFormDialogs& dialogs, QWidget* parent = nullptr);
    ~TfmSimplifiedModel() override;

    // The evaluator to show, set by the main window before each show. The
    // viewer only reads it, and forgets it when the evaluator is destroyed.
    void SetEvaluator(TkvMathEvaluator* evaluator);
    TkvMathEvaluator* Evaluator() const { return FEvaluator; }

    // Rebuilds the tree from scratch and expands it; an error while filling
    // is shown, and leaves the nodes added so far, unexpanded.
    void FormShow();
    // Esc closes the window; true when the key was consumed.
    bool FormKeyPress(const QKeyEvent& event);
    // Shown beside the window (right of it where the screen has room, else
    // left), or raised where it stands when it already shows.
    void ShowBeside(const QWidget& window);
    // The tree taken again, if the viewer shows.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window sees the tree's key presses first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpWindow();
    void CreateTree();
    void ForgetEvaluator();

    TFormDialogs& FDialogs;
    QTreeWidget* TreeView1 = nullptr;
    TkvMathEvaluator* FEvaluator = nullptr;
    int FEvaluatorNotification = 0;
};

} // namespace kv
