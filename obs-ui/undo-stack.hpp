#pragma once
// The main window's undo and redo history. It alone drives the form's Undo
// and Redo actions once it is built. Main thread only.

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace Ui {
class OBSBasic;
}

using undo_redo_callback = std::function<void(const std::string &data)>;

struct undo_redo_entry {
	QString name;
	std::string undo_data;
	std::string redo_data;
	undo_redo_callback undo;
	undo_redo_callback redo;
};

class undo_stack : public QObject {
	Q_OBJECT

public:
	// Only keeps the form: its actions may not exist yet.
	explicit undo_stack(Ui::OBSBasic &ui);

	// Records an edit already carried out. A repeatable edit of the same name
	// within the repeat window replaces the newest entry's redo half.
	void add_action(const QString &name, const undo_redo_callback &undo, const undo_redo_callback &redo,
			const std::string &undo_data, const std::string &redo_data, bool repeatable = false);
	void undo();
	void redo();
	void clear();

	// Nested; nothing is recorded, undone or redone while suspended.
	void suspend();
	void resume();
	void disable();
	void enable();
	// False between disable and enable.
	bool is_enabled() const { return enabled; }

	// Set by an undo callback that cannot restore yet: the entry stays on top.
	void set_ignore_undo(bool ignore) { ignore_undo = ignore; }

	static constexpr std::chrono::milliseconds default_repeat_window{3000};
	static constexpr size_t max_entries = 5000;
	// Tests shorten it.
	void set_repeat_window(std::chrono::milliseconds window) { repeat_timer.setInterval(window); }
	// The newest entry may still absorb a repeat of itself.
	bool in_repeat_window() const { return last_was_repeatable; }

public slots:
	void reset_repeatable_state();

private:
	void grey_out();
	void restore();
	bool recording() const { return suspend_count == 0 && enabled; }

	Ui::OBSBasic &ui;
	std::deque<undo_redo_entry> undo_entries; // newest first
	std::deque<undo_redo_entry> redo_entries; // next to redo first
	int32_t suspend_count = 0;
	bool enabled = true;
	bool last_was_repeatable = false;
	bool ignore_undo = false;
	QTimer repeat_timer;
};
