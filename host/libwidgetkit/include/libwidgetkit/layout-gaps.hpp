#pragma once
// Splits the spacing of above between its bottom margin and the top margins
// of the pages shown below it, so that the gap stays the same whichever page
// is shown.

#include <QFormLayout>
#include <QLayout>
#include <QMargins>

#include <initializer_list>

namespace vto::ui {

inline void share_spacing_below(QFormLayout *above, std::initializer_list<QLayout *> pages)
{
	const int half = above->verticalSpacing() / 2;
	QMargins margins = above->contentsMargins();
	margins.setBottom(half);
	above->setContentsMargins(margins);
	for (QLayout *page : pages) {
		margins = page->contentsMargins();
		margins.setTop(half);
		page->setContentsMargins(margins);
	}
}

} // namespace vto::ui
