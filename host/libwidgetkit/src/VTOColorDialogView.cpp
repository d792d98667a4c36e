/*
 * Lets stored functions stand in for the user in Qt's colour dialog: getColor asks the answer
 * function first, and exec hands the dialog to the player function instead of running an event
 * loop. Both functions are file globals under one mutex. They are copied under the lock and called
 * after it is released, so one of them may set a new one without deadlock. With none set, Qt's own
 * dialog runs.
 */
#include "libwidgetkit/VTOColorDialogView.h"

#include <QPointer>

#include <mutex>

namespace {
std::mutex g_color_dialog_mutex;
VTOColorDialogView::Answer g_color_answer;
VTOColorDialogView::Player g_color_player;
} // namespace

VTOColorDialogView::VTOColorDialogView(QWidget *parent) : QColorDialog(parent) {}

int VTOColorDialogView::exec()
{
	Player player;
	{
		std::lock_guard lock(g_color_dialog_mutex);
		player = g_color_player;
	}
	if (!player)
		return QColorDialog::exec();

	// As QDialog::exec: closing only hides, the caller's return deletes.
	const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
	// Taken off while the player runs, or a close inside it could delete the dialog before
	// result() is read.
	setAttribute(Qt::WA_DeleteOnClose, false);
	bool finishedByPlayer = false;
	const QMetaObject::Connection watch =
		connect(this, &QDialog::finished, this, [&finishedByPlayer] { finishedByPlayer = true; });
	QPointer<VTOColorDialogView> guard(this);
	setResult(Rejected);
	player(this);
	// The player may have deleted the dialog, after which no member may be touched.
	if (!guard)
		return Rejected;
	// The lambda refers to a local of this call, so the connection must not outlive it.
	disconnect(watch);
	if (!finishedByPlayer)
		// Left open: closed as the user's Escape would close it.
		QColorDialog::done(Rejected);
	const int answer = result();
	if (deleteOnClose)
		delete this;
	return answer;
}

QColor VTOColorDialogView::getColor(const QColor &initial, QWidget *parent, const QString &title,
				    QColorDialog::ColorDialogOptions options)
{
	Answer answer;
	{
		std::lock_guard lock(g_color_dialog_mutex);
		answer = g_color_answer;
	}
	if (answer)
		return answer(initial, parent, title, options);
	return QColorDialog::getColor(initial, parent, title, options);
}

void VTOColorDialogView::setAnswerForTests(Answer answer)
{
	std::lock_guard lock(g_color_dialog_mutex);
	g_color_answer = std::move(answer);
}

void VTOColorDialogView::setPlayerForTests(Player player)
{
	std::lock_guard lock(g_color_dialog_mutex);
	g_color_player = std::move(player);
}
