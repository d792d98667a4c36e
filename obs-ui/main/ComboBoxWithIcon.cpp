/*
 * Lays a 16px error picture over the combo box's field, hidden until asked for, with a 45px right
 * margin that keeps it clear of the arrow.
 */
#include "ComboBoxWithIcon.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>

ComboBoxWithIcon::ComboBoxWithIcon(QWidget *parent) : VTOComboBox(parent)
{
	stateIcon = new QLabel(this);
	stateIcon->setObjectName(QStringLiteral("comboBoxStateIcon"));
	stateIcon->setStyleSheet(
		QStringLiteral("#comboBoxStateIcon{min-width: /*hdpi*/16px;max-width: /*hdpi*/16px;min-height: "
			       "/*hdpi*/16px;background:transparent;max-height: "
			       "/*hdpi*/16px;image:url(:/resource/images/icon-error-3.svg);}"));
	stateIcon->hide();
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 45, 0);
	layout->addStretch();
	layout->addWidget(stateIcon);
	view()->window()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
}

ComboBoxWithIcon::~ComboBoxWithIcon() = default;

void ComboBoxWithIcon::setIconVisible(bool visible)
{
	stateIcon->setVisible(visible);
}

bool ComboBoxWithIcon::isIconVisible() const
{
	// Reads the label's own flag, so the answer also holds while the window is not shown;
	// isVisible would be false then.
	return !stateIcon->isHidden();
}
