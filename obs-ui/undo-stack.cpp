#include "undo-stack.hpp"

#include "locale.hpp"
#include "ui_OBSBasic.h"

#include <QAction>

namespace {

QString item_text(const char *key, const QString &name)
{
	const QString text = lookup_text(key);
	// An untranslated key has no %1 to fill.
	return text.contains(QLatin1String("%1")) ? text.arg(name) : text;
}

} // namespace

undo_stack::undo_stack(Ui::OBSBasic &ui) : ui(ui)
{
	repeat_timer.setSingleShot(true);
	repeat_timer.setInterval(default_repeat_window);
	connect(&repeat_timer, &QTimer::timeout, this, &undo_stack::reset_repeatable_state);
}

void undo_stack::reset_repeatable_state()
{
	last_was_repeatable = false;
}

void undo_stack::grey_out()
{
	last_was_repeatable = false;
	ui.actionMainUndo->setDisabled(true);
	ui.actionMainRedo->setDisabled(true);
}

void undo_stack::restore()
{
	last_was_repeatable = false;
	ui.actionMainUndo->setDisabled(false);
	ui.actionMainRedo->setDisabled(redo_entries.empty());
}

void undo_stack::add_action(const QString &name, const undo_redo_callback &undo, const undo_redo_callback &redo,
			    const std::string &undo_data, const std::string &redo_data, bool repeatable)
{
	if (!recording())
		return;

	while (undo_entries.size() >= max_entries)
		undo_entries.pop_back();

	if (repeatable)
		repeat_timer.start();

	if (last_was_repeatable && repeatable && !undo_entries.empty() && undo_entries.front().name == name) {
		undo_entries.front().redo = redo;
		undo_entries.front().redo_data = redo_data;
		return;
	}

	last_was_repeatable = repeatable;
	undo_entries.push_front({name, undo_data, redo_data, undo, redo});
	redo_entries.clear();

	ui.actionMainUndo->setText(item_text("Undo.Item.Undo", name));
	ui.actionMainUndo->setDisabled(false);
	ui.actionMainRedo->setText(lookup_text("Undo.Redo"));
	ui.actionMainRedo->setDisabled(true);
}

void undo_stack::undo()
{
	if (undo_entries.empty() || !recording())
		return;

	last_was_repeatable = false;
	// The callback may change the stack; what moves is this copy.
	const undo_redo_entry entry = undo_entries.front();
	entry.undo(entry.undo_data);

	if (ignore_undo) {
		ignore_undo = false;
		return;
	}

	redo_entries.push_front(entry);
	undo_entries.pop_front();

	ui.actionMainRedo->setText(item_text("Undo.Item.Redo", entry.name));
	ui.actionMainRedo->setDisabled(false);

	if (!undo_entries.empty()) {
		ui.actionMainUndo->setText(item_text("Undo.Item.Undo", undo_entries.front().name));
	} else {
		ui.actionMainUndo->setDisabled(true);
		ui.actionMainUndo->setText(lookup_text("Undo.Undo"));
	}
}

void undo_stack::redo()
{
	if (redo_entries.empty() || !recording())
		return;

	last_was_repeatable = false;
	const undo_redo_entry entry = redo_entries.front();
	entry.redo(entry.redo_data);

	undo_entries.push_front(entry);
	redo_entries.pop_front();

	ui.actionMainUndo->setText(item_text("Undo.Item.Undo", entry.name));
	ui.actionMainUndo->setDisabled(false);

	if (!redo_entries.empty()) {
		ui.actionMainRedo->setText(item_text("Undo.Item.Redo", redo_entries.front().name));
	} else {
		ui.actionMainRedo->setDisabled(true);
		ui.actionMainRedo->setText(lookup_text("Undo.Redo"));
	}
}

void undo_stack::clear()
{
	undo_entries.clear();
	redo_entries.clear();
	last_was_repeatable = false;

	ui.actionMainUndo->setText(lookup_text("Undo.Undo"));
	ui.actionMainRedo->setText(lookup_text("Undo.Redo"));
	ui.actionMainUndo->setDisabled(true);
	ui.actionMainRedo->setDisabled(true);
}

void undo_stack::suspend()
{
	if (suspend_count == 0 && enabled)
		grey_out();
	++suspend_count;
}

void undo_stack::resume()
{
	--suspend_count;
	if (suspend_count == 0 && enabled)
		restore();
}

void undo_stack::disable()
{
	if (suspend_count == 0 && enabled)
		grey_out();
	enabled = false;
}

void undo_stack::enable()
{
	enabled = true;
	if (suspend_count == 0)
		restore();
}
