/*
 * Asks a stored answer function for the font, or Qt's dialog if none is set. The function is
 * copied under the mutex and called after the lock is released.
 */
#include "libwidgetkit/VTOFontDialogView.h"

#include <mutex>

namespace {
std::mutex g_font_answer_mutex;
VTOFontDialogView::Answer g_font_answer;
} // namespace

QFont VTOFontDialogView::getFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title,
				 QFontDialog::FontDialogOptions options)
{
	Answer answer;
	{
		std::lock_guard lock(g_font_answer_mutex);
		answer = g_font_answer;
	}
	// A local flag lets callers pass a null ok, and an answer that leaves it alone counts as not
	// accepted.
	bool accepted = false;
	const QFont font = answer ? answer(&accepted, initial, parent, title, options)
				  : QFontDialog::getFont(&accepted, initial, parent, title, options);
	if (ok)
		*ok = accepted;
	return font;
}

void VTOFontDialogView::setAnswerForTests(Answer answer)
{
	std::lock_guard lock(g_font_answer_mutex);
	g_font_answer = std::move(answer);
}
