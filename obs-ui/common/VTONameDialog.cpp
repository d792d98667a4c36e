/*
 * Builds a small dialog in code and runs it for ask_for_name. The constructor lays out the form,
 * then adds the style, the event filters and the button connections, which need the widgets of
 * buildForm. Edits and focus changes both end in setStatus, which gives the line edit its look.
 * ask_for_name fills in the texts, runs the dialog and hands back the trimmed entry.
 */
#include "VTONameDialog.h"

#include "shortcut-filter.hpp"

#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int k_longest_name = 100;

// Cuts spaces and tabs at the ends only: " \tMy show " becomes "My show". Text made of blanks
// alone is emptied by the first loop, and the erase then has nothing to remove.
std::string trimmed_blanks(std::string text)
{
	const auto blank = [](char c) { return c == ' ' || c == '\t'; };
	while (!text.empty() && blank(text.back()))
		text.pop_back();
	const auto first = std::find_if_not(text.begin(), text.end(), blank);
	text.erase(text.begin(), first);
	return text;
}

} // namespace

VTONameDialog::VTONameDialog(QWidget *parent) : VTODialogView(parent)
{
	buildForm();
	QMetaObject::connectSlotsByName(this);

	vto_add_css(this, {QStringLiteral("VTONameDialog")});
	initSize(410, 239);

	installEventFilter(CreateShortcutFilter(this));
	// The dialog watches its own line edit, so focus changes arrive in eventFilter below.
	userText->installEventFilter(this);

	connect(userText, &QLineEdit::textEdited, this, &VTONameDialog::OnTextEditd);
	connect(userText, &QLineEdit::editingFinished, this, &VTONameDialog::OnTextEditingFinished);

	setResizeEnabled(false);

	QPushButton *cancel = buttonBox->button(QDialogButtonBox::Cancel);
	QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
	cancel->setObjectName(QStringLiteral("Cancel"));
	ok->setObjectName(QStringLiteral("Ok"));
	connect(ok, &QPushButton::clicked, this, &QDialog::accept);
	connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

VTONameDialog::~VTONameDialog() = default;

void VTONameDialog::buildForm()
{
	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTONameDialog"));
	form->setWindowModality(Qt::WindowModal);
	form->resize(549, 229);
	form->setWindowTitle(QStringLiteral("Dialog"));

	auto *verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(21, 30, 20, 0);

	titleLabel = new QLabel(form);
	titleLabel->setObjectName(QStringLiteral("titleLabel"));
	titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	titleLabel->setMinimumSize(0, 18);
	// With the minimum above, the height is fixed at 18 while the width stays free.
	titleLabel->setMaximumSize(16777215, 18);
	titleLabel->setText(QCoreApplication::translate("VTONameDialog", "TransitionNameDlg.Text"));
	titleLabel->setAlignment(Qt::AlignCenter);
	titleLabel->setWordWrap(true);
	verticalLayout->addWidget(titleLabel);

	verticalLayout->addItem(new QSpacerItem(20, 17, QSizePolicy::Minimum, QSizePolicy::Fixed));

	userText = new QLineEdit(form);
	userText->setObjectName(QStringLiteral("userText"));
	userText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	verticalLayout->addWidget(userText);

	optionWidget = new QWidget(form);
	optionWidget->setObjectName(QStringLiteral("optionWidget"));
	auto *optionLayout = new QVBoxLayout(optionWidget);
	optionLayout->setObjectName(QStringLiteral("verticalLayout_2"));
	optionLayout->setSpacing(0);
	optionLayout->setContentsMargins(0, 10, 0, 0);
	optionCheckBox = new VTOCheckBox(QCoreApplication::translate("VTONameDialog", "CheckBox"), optionWidget);
	optionCheckBox->setObjectName(QStringLiteral("optionCheckBox"));
	optionLayout->addWidget(optionCheckBox);
	verticalLayout->addWidget(optionWidget);

	buttonBox = new VTODialogButtonBox(form);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	buttonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
	buttonBox->setOrientation(Qt::Horizontal);
	buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
	buttonBox->setCenterButtons(true);
	verticalLayout->addWidget(buttonBox);
}

void VTONameDialog::setStatus(const char *status)
{
	// Setting the property alone does not change the look: the style sheet is matched against it
	// again when the edit is polished.
	userText->setProperty("status", QString::fromLatin1(status));
	style()->unpolish(userText);
	style()->polish(userText);
}

void VTONameDialog::OnTextEditd(const QString &)
{
	setStatus("editing");
}

void VTONameDialog::OnTextEditingFinished()
{
	setStatus("editingFinish");
}

bool VTONameDialog::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == userText) {
		// Gaining focus counts as editing even before a key is pressed. Returning false lets the
		// edit handle the event too; true would swallow it.
		if (event->type() == QEvent::FocusIn) {
			OnTextEditd(QString());
			return false;
		}
		if (event->type() == QEvent::FocusOut) {
			OnTextEditingFinished();
			return false;
		}
	}
	return VTODialogView::eventFilter(watched, event);
}

void VTONameDialog::showEvent(QShowEvent *event)
{
	VTODialogView::showEvent(event);
	// The proposal is selected and focused, so the first character typed replaces it.
	userText->selectAll();
	userText->setFocus(Qt::OtherFocusReason);
	activateWindow();
}

bool ask_for_name(QWidget *parent, const QString &title, const QString &text, std::string &name,
		  const QString &placeHolder, int maxLength)
{
	// The dialog lives on the stack and exec() blocks until it is closed, so its widgets can still
	// be read afterwards.
	VTONameDialog dialog(parent);
	dialog.optionWidget->hide();
	dialog.setWindowTitle(title);
	dialog.titleLabel->setText(text);
	// The limit comes before the text, so a proposal that is too long is cut to it. A maxLength of
	// 0 becomes 1, 500 becomes 100. The limit counts UTF-16 units, not bytes, so the UTF-8 name
	// can be longer than 100 bytes.
	dialog.userText->setMaxLength(std::clamp(maxLength, 1, k_longest_name));
	dialog.userText->setText(placeHolder);

	const bool accepted = dialog.exec() == QDialog::Accepted;
	if (accepted)
		name = trimmed_blanks(dialog.userText->text().toStdString());
	return accepted;
}
