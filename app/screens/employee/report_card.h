#pragma once
#include "core/json_value.h"
#include "screens/employee/today_card.h"
#include "widgets/text_editor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class SectionHeader;
class FlowLayout;

// The day's written report: the report text, photos of a report written on paper, and notes.
// The texts are the work form's summary and notes (saved by the autosave); each photo added
// or removed is its own request, whose reply replaces the running session's record.
class ReportCard : public TodayCard {
    Q_OBJECT
public:
    static constexpr int kReportLimit = 10000;
    static constexpr int kNotesLimit = 2000;

    explicit ReportCard(TodayScreen &screen, QWidget *parent = nullptr);
    void refresh() override;

protected:
    void showEvent(QShowEvent *event) override;

public:

    SectionHeader *header() const { return m_header; }
    TextEditor *reportEdit() const { return m_report; }
    QLineEdit *notesEdit() const { return m_notes; }
    QLabel *countLabel() const { return m_count; }
    QLabel *counterLabel() const { return m_counter; }
    // The photo tiles, then the add tile when there is room.
    int photoTiles() const;
    QWidget *addTile() const;

private:
    bool m_stale = true;

    SectionHeader *m_header;
    QLabel *m_saveIcon;
    TextEditor *m_report;
    QLabel *m_counter;
    QLabel *m_count;
    QWidget *m_tiles;
    FlowLayout *m_tileFlow;
    QLineEdit *m_notes;
    JsonValue m_shownFiles;
    bool m_shownBusy = false;
    bool m_updating = false;
};

namespace ReportPhotos {

// The add tile's action: source sheet, the picker, then one upload of the chosen files.
QCoro::Task<> add(TodayScreen &screen);
// A photo's id as the removal path carries it (a whole number, so 12.0 is 12); none when the
// record has no usable id, and such a photo offers no removal.
std::optional<qint64> photoId(const JsonValue &file);
// A photo tile's remove action, after a question; nothing without a usable id.
QCoro::Task<> remove(TodayScreen &screen, JsonValue file);
// The name a chosen file is sent with: its base name, whichever separator the path uses;
// "report.jpg" when that is empty.
QString uploadName(const QString &path);

} // namespace ReportPhotos
