#pragma once
// Helpers many windows share: blocking executors that keep the UI alive, file
// dialogs that suspend hotkeys, key and modifier translation, small widget
// chores, and streaming of scene and source references by UUID.

#include <obs.hpp>

#include <QMetaType>

#include <QDataStream>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class QComboBox;
class QEvent;
class QLabel;
class QLayout;
class QWidget;

// Item data of lists that hold sources (the transitions list, say).
Q_DECLARE_METATYPE(OBSSource)

class QuickThread : public QThread {
public:
	explicit QuickThread(std::function<void()> func) : m_func(std::move(func)) {}
	~QuickThread() override;

private:
	void run() override;

	std::function<void()> m_func;
};

// Not started, no parent; the caller owns it.
QThread *create_quick_thread(std::function<void()> func);

// Blocking executors waiting right now; windows that must not close under
// one retry later while this is non-zero.
extern std::atomic<int> blocking_loop_count;

// Runs func on a worker thread while the UI thread keeps processing events;
// returns once func has run.
void ExecuteFuncSafeBlock(std::function<void()> func);
// The same, with a button-less message box shown while func runs.
void ExecuteFuncSafeBlockMsgBox(std::function<void()> func, const QString &title, const QString &text);
// ExecuteFuncSafeBlockMsgBox while blocking message boxes are enabled (a
// settings window is open), ExecuteFuncSafeBlock otherwise.
void execute_blocking(std::function<void()> func, const QString &title, const QString &text);
void enable_blocking_message_boxes(bool enable);

// Hotkeys are suspended while these dialogs are open.
QString open_file_dialog(QWidget *parent, QString title, QString path, QString filter);
QStringList open_files_dialog(QWidget *parent, QString title, QString path, QString filter);
QString save_file_dialog(QWidget *parent, QString title, QString path, QString filter);
QString select_directory_dialog(QWidget *parent, QString title, QString path);
// Tests answer the open and folder dialogs here instead (null: the dialogs
// again). kind is "file", "files" or "directory"; an empty list is a cancel.
using file_dialog_answer_t =
	std::function<QStringList(const char *kind, const QString &title, const QString &path, const QString &filter)>;
void set_file_dialog_answer_for_tests(file_dialog_answer_t answer);

bool is_escape_key_press(QEvent *event);
// Keys (and the focus loss) that end an in-place edit.
bool is_edit_commit_key(QEvent *event);
uint32_t qt_modifiers_to_obs_modifiers(Qt::KeyboardModifiers modifiers);

void set_combo_item_enabled(QComboBox *combo, int index, bool enabled);
void set_label_text_if_changed(QLabel *label, const QString &text);
// Texts of maxLength characters or more are cut to maxLength and "..."; the
// full text then becomes the tool tip.
void set_elided_tool_tip_text(QLabel *label, QString text, int maxLength);
// Sets the "themeID" property and makes the style re-read its selectors.
void set_theme_id(QWidget *widget, const QString &themeId);
// Deletes the layout, its nested layouts and their widgets.
void delete_layout_tree(QLayout *layout);

QDataStream &operator<<(QDataStream &out, const OBSScene &scene);
QDataStream &operator>>(QDataStream &in, OBSScene &scene);
QDataStream &operator<<(QDataStream &out, const OBSSource &source);
QDataStream &operator>>(QDataStream &in, OBSSource &source);
