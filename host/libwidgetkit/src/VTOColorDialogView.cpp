#include "libwidgetkit/VTOColorDialogView.h"

#include <mutex>

namespace {
std::mutex g_mutex;
VTOColorDialogView::Answer g_answer;
} // namespace

QColor VTOColorDialogView::getColor(const QColor &initial, QWidget *parent, const QString &title,
				    QColorDialog::ColorDialogOptions options)
{
	Answer answer;
	{
		std::lock_guard lock(g_mutex);
		answer = g_answer;
	}
	if (answer)
		return answer(initial, parent, title, options);
	return QColorDialog::getColor(initial, parent, title, options);
}

void VTOColorDialogView::setAnswerForTests(Answer answer)
{
	std::lock_guard lock(g_mutex);
	g_answer = std::move(answer);
}
