#pragma once
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

class QLabel;

// The multi-line text input: plain text, at most `limit` characters (typing or pasting past
// it keeps the first `limit`), growing with its text from `minLines` to `maxLines` lines and
// scrolling beyond. Tab moves the focus on. `counter()` gives a "12/255" label to place
// under it. edited() reports the user's changes only; setText() from the model is silent.
//   auto *summary = new TextEditor(2000, 2, 4, body);
//   column->addWidget(summary);
//   connect(summary, &TextEditor::edited, this, [this](const QString &t) { form().editSummary(t); });
class TextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    TextEditor(int limit, int minLines, int maxLines, QWidget *parent = nullptr);

    int limit() const { return m_limit; }
    // The text already there is cut to a smaller limit.
    void setLimit(int limit);
    void setLines(int minLines, int maxLines);
    QString text() const { return toPlainText(); }
    // Replaces the text (cut to the limit) without edited(); the cursor goes to the end.
    void setText(const QString &text);
    // Made on the first call, as a sibling (same parent); right-aligned text is the caller's.
    QLabel *counter();

signals:
    void edited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onChanged();
    void fitHeight();
    void updateCounter();

    int m_limit;
    int m_minLines;
    int m_maxLines;
    bool m_setting = false;
    QPointer<QLabel> m_counter;
};
