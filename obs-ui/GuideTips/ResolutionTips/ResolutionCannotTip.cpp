#include "ResolutionCannotTip.h"

#include "locale.hpp"

#include <libobs-vto/vto-obs.h>

#include <QWidget>

namespace {

ResolutionCannotTip::OutputStateSource &state_source()
{
	static ResolutionCannotTip::OutputStateSource source;
	return source;
}

} // namespace

void ResolutionCannotTip::setOutputStateSource(OutputStateSource source)
{
	state_source() = std::move(source);
}

int ResolutionCannotTip::outputState()
{
	const OutputStateSource &source = state_source();
	return source ? source() : 0;
}

void ResolutionCannotTip::create(QWidget *parent_, const QSize &fixedSize_, const QPoint &offset_)
{
	parent = parent_;
	label = new QLabel(parent);
	label->setObjectName(QStringLiteral("CannotTip"));
	label->setWindowOpacity(0.95);
	fixedSize = fixedSize_;
	offset = offset_;
	created = true;
	hidden = false;
	text.clear();
}

bool ResolutionCannotTip::checkNoOutputActive()
{
	hidden = outputState() < 2;
	return hidden;
}

void ResolutionCannotTip::updateText()
{
	text.clear();
	const int state = outputState();
	if (state & (Living | Recording))
		text = lookup_text("Resolution.InputIsActived");
	else if (state & VirtualCam)
		text = lookup_text("Resolution.VirtualCamIsActived");
	else if (vto_get_active_output_count() != 0)
		text = lookup_text("Resolution.OtherPluginOutputActived")
			       .arg(QString::fromUtf8(vto_get_active_output_name(0)));
}

void ResolutionCannotTip::updateGeometry()
{
	if (!label || !parent)
		return;
	if (fixedSize.width() > 0)
		label->setFixedWidth(fixedSize.width());
	if (fixedSize.height() > 0)
		label->setFixedHeight(fixedSize.height());
	else
		label->setWordWrap(true);
	label->setText(text);
	label->adjustSize();
	// The label's bottom edge sits on the parent's bottom edge moved by offset.
	const QPoint bottomLeft = QPoint(0, parent->height()) + offset;
	label->move(bottomLeft.x(), bottomLeft.y() - label->height());
}

void ResolutionCannotTip::refresh(bool applyVisibility)
{
	checkNoOutputActive();
	updateText();
	updateGeometry();
	if (applyVisibility && label)
		label->setVisible(!hidden);
}
