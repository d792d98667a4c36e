/*
 * Shows the modal contact form, checks what the user enters and hands the report to the host's
 * upload callback. The constructor builds the widgets, restores the saved address and then
 * connects the signals; after that, edits, type choices and file changes all end in
 * updateSendButtonState(), which decides whether Send is enabled. Attachments live in
 * m_attachments, and the row of chips is rebuilt from that list. Sending covers the form with an
 * overlay, writes a diagnostics file into a temporary folder, uploads it with the user's files and
 * then drops the folder.
 */
#include "VTOContactView.h"
#include "app-access.hpp"

#include "flow-layout.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/app-version.hpp"
#include "main/launcher-arguments.hpp"
#include "main/startup-records.hpp"
#include "obs-app.hpp"
#include "portable-mode.hpp"
#include "window-basic-main-scene-switch.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <libjournal/journal.h>
#include <libwidgetkit/HotKeyLocker.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOKeyState.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOTextEdit.h>
#include <libwidgetkit/VTOViews.h>

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextStream>
#include <QVBoxLayout>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *k_contactview_module = "main/contactus";
// Ids from QTextFormat::UserProperty upward are free for applications, so these two cannot clash
// with Qt's own. setQuestionPrefix() stamps 111 on the prefilled message and 222 on its line
// break; on_textEdit_textChanged() looks for both to tell whether an edit has touched them.
constexpr int k_prefix_property = QTextFormat::UserProperty + 11;
constexpr int k_prefix_mark = 111;
constexpr int k_break_property = QTextFormat::UserProperty + 22;
constexpr int k_break_mark = 222;

// Shared by the whole process, not held per view. While it is empty, on_fileButton_clicked() opens
// QFileDialog instead.
VTOContactView::FilePicker g_contact_file_picker;

void contact_repolish(QWidget *widget)
{
	if (!widget)
		return;
	// Style sheet rules that select on a dynamic property are not evaluated again when the
	// property changes. Unpolish followed by polish makes the style look at the widget afresh;
	// without the pair a new status would keep the old look.
	widget->style()->unpolish(widget);
	widget->style()->polish(widget);
}

void contact_ui_step(const char *control)
{
	vto_ui_step(false, k_contactview_module, control, "Click", __FILE__, __LINE__);
}

void contact_action_record(const char *action)
{
	vto_logex(false, VTO_LOG_INFO, k_contactview_module, __FILE__, __LINE__, {{"contactus-action", action}}, 0,
		  "Contact us user click action");
}

} // namespace

// ---- VTOFileButton ----------------------------------------------------------

VTOFileButton::VTOFileButton(QWidget *parent) : QPushButton(parent)
{
	setObjectName(QStringLiteral("VTOFileButton"));
	setFlat(true);
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 2, 0, 0);
	m_icon = new QLabel(this);
	m_icon->setObjectName(QStringLiteral("fileIconLabel"));
	m_icon->setFixedSize(16, 16);
	layout->addWidget(m_icon);
	layout->addSpacing(2);
	m_title = new QLabel(lookup_text("Contact.Report.File.Select"), this);
	m_title->setObjectName(QStringLiteral("fileTitleLabel"));
	layout->addWidget(m_title);
	layout->addStretch(1);
	// Has to come last: setStatus() dereferences m_title and m_icon.
	setStatus("normal");
}

VTOFileButton::~VTOFileButton() = default;

// Asked of the layout alone: QPushButton's own hints call sizeHint() back.
QSize VTOFileButton::sizeHint() const
{
	return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

QSize VTOFileButton::minimumSizeHint() const
{
	return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

void VTOFileButton::setStatus(const char *status)
{
	setProperty("status", QString::fromLatin1(status));
	m_title->setProperty("status", QString::fromLatin1(status));
	m_icon->setProperty("status", QString::fromLatin1(status));
	contact_repolish(m_title);
	contact_repolish(m_icon);
}

// Keeps a flag of the class's own and leaves QWidget's enabled state alone. The four mouse
// handlers below test the flag and drop their event while it is false, so the "disable" look is
// not replaced by hover or click.
void VTOFileButton::setEnabledState(bool enabled)
{
	m_enabledState = enabled;
	setStatus(enabled ? "normal" : "disable");
}

void VTOFileButton::enterEvent(QEnterEvent *event)
{
	if (!m_enabledState)
		return;
	setStatus("hover");
	QPushButton::enterEvent(event);
}

void VTOFileButton::leaveEvent(QEvent *event)
{
	if (!m_enabledState)
		return;
	setStatus("normal");
	QPushButton::leaveEvent(event);
}

void VTOFileButton::mousePressEvent(QMouseEvent *event)
{
	// Returning before the base handler means the button never goes down, so a mouse click on it
	// emits no clicked().
	if (!m_enabledState)
		return;
	setStatus("clicked");
	QPushButton::mousePressEvent(event);
}

void VTOFileButton::mouseReleaseEvent(QMouseEvent *event)
{
	if (!m_enabledState)
		return;
	// Set before the base call, because the base emits clicked() from inside it. The connected
	// slot may open a modal file dialog, and the button would look pressed for as long as that
	// dialog is up.
	setStatus("normal");
	QPushButton::mouseReleaseEvent(event);
}

// ---- VTOFileItemView --------------------------------------------------------

VTOFileItemView::VTOFileItemView(int index, const QString &fileName, QWidget *parent) : QFrame(parent), m_index(index)
{
	setObjectName(QStringLiteral("VTOFileItemView"));
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSizeConstraint(QLayout::SetMinimumSize);
	layout->addSpacing(8);
	m_name = new QLabel(this);
	m_name->setObjectName(QStringLiteral("fileNameLabel"));
	m_name->setAlignment(Qt::AlignCenter);
	layout->addWidget(m_name);
	layout->addSpacing(10);
	m_delete = new QPushButton(this);
	m_delete->setObjectName(QStringLiteral("deleteIcon"));
	m_delete->setFlat(true);
	m_delete->setFixedSize(12, 12);
	layout->addWidget(m_delete);
	layout->addSpacing(8);
	connect(m_delete, &QPushButton::clicked, this, &VTOFileItemView::on_deleteIcon_clicked);

	const QFontMetrics metrics(m_name->font());
	// A name that fits k_name_width is shown whole; a longer one loses its end to an ellipsis.
	m_name->setText(metrics.elidedText(fileName, Qt::ElideRight, k_name_width));
	// The chip is as wide as the name needs, up to k_name_width, plus the fixed part for gaps and
	// delete icon. updateFileList() takes this fixed size as the size hint of the list item, so it
	// must be final when the constructor returns.
	const int width = std::min(k_name_width, metrics.horizontalAdvance(fileName)) + k_fixed_width;
	setFixedSize(width, 24);
	setStatus("normal");
}

VTOFileItemView::~VTOFileItemView() = default;

// Reports the position given at construction. It matches the attachment list because
// updateFileList() makes new chips, numbered from 0, instead of renumbering old ones.
void VTOFileItemView::on_deleteIcon_clicked()
{
	emit deleteItem(m_index);
}

void VTOFileItemView::setStatus(const char *status)
{
	setProperty("status", QString::fromLatin1(status));
	m_delete->setProperty("status", QString::fromLatin1(status));
	contact_repolish(this);
	contact_repolish(m_delete);
}

void VTOFileItemView::enterEvent(QEnterEvent *event)
{
	setStatus("hover");
	QFrame::enterEvent(event);
}

void VTOFileItemView::leaveEvent(QEvent *event)
{
	setStatus("normal");
	QFrame::leaveEvent(event);
}

// ---- VTOContactView ---------------------------------------------------------

void VTOContactView::setFilePicker(FilePicker picker)
{
	// Replaces the picker for views already open as well; passing an empty one brings the file
	// dialog back.
	g_contact_file_picker = std::move(picker);
}

VTOContactView::VTOContactView(const QString &message, const QString &additionalMessage, QWidget *parent)
	: VTODialogView(parent), m_additional(additionalMessage)
{
	setWindowTitle(lookup_text("Contact.Top.Window.Title"));
	setHasMinButton(false);
	setModal(true);
	// Creates the widgets that the rest of the constructor dereferences, so nothing that touches a
	// control may move above it.
	buildForm();

	const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
	// Folder for the first file dialog: the desktop, or the home folder if the platform reports
	// none. Later picks replace it with the folder of the last picked file.
	m_lastFolder = desktops.isEmpty() ? QDir::homePath() : desktops.first();

	setResizeEnabled(false);
	setMoveInContent(true);
	vto_add_css(this, {QStringLiteral("VTOLoadingBtn"), QStringLiteral("VTOContactView")});
	setFixedSize(480, 576);

	m_send->setEnabled(false);
	m_tip->clear();
	m_tagPlaceholder->show();
	m_tagList->hide();
	m_fileButton->setEnabledState(true);
	// Inside a QDialog, Enter presses the default or an auto-default button. Clearing both flags
	// keeps Enter in the e-mail field from sending, cancelling or opening the file dialog.
	for (QPushButton *button : {static_cast<QPushButton *>(m_fileButton), m_cancel, m_send}) {
		button->setAutoDefault(false);
		button->setDefault(false);
	}
	// Runs before initConnections() so that filling in the stored address does not trigger the
	// text slots.
	initEmailEdit();
	QString userCode;
	// Without host callbacks the code stays empty and the label shows the prefix alone.
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		userCode = callbacks->vto_get_velto_usercode();
	m_identification->setText(lookup_text("Contact.Email.Report.ID.Prefix") + QLatin1Char(' ') + userCode);
	initConnections();
	// Needs the text editor and the type group to exist, since it ends in updateSendButtonState().
	// An empty message leaves the form without a protected prefix.
	setQuestionPrefix(message);
	setProperty("type", QStringLiteral("Win"));

	// Starts from the state without a scroll bar: 10 pixels on the right. eventFilter() takes them
	// away when the bar appears and puts them back when it hides.
	m_textLayout->setContentsMargins(10, 8, 10, 8);
	m_watchedScrollBar = m_text->verticalScrollBar();
	m_watchedScrollBar->installEventFilter(this);
}

VTOContactView::~VTOContactView()
{
	// Done while the members still exist. The child widgets are destroyed later, in the base
	// class, and by then neither the loading timer nor the event filters should refer to this
	// view.
	hideLoading();
	if (m_watchedScrollBar)
		m_watchedScrollBar->removeEventFilter(this);
}

// Builds the widget tree and nothing more: signals are connected in initConnections(), start
// values set in the constructor. The widgets belong to the form through their Qt parents, so the
// raw pointers kept as members are not deleted here.
void VTOContactView::buildForm()
{
	QWidget *form = content();
	form->setObjectName(QStringLiteral("VTOContactView"));
	auto *layout = new QVBoxLayout(form);
	layout->setObjectName(QStringLiteral("verticalLayout_3"));
	layout->setSpacing(10);
	layout->setContentsMargins(52, 36, 52, 42);

	auto *title = new QLabel(lookup_text("Contact.Top.Window.Title"), form);
	title->setObjectName(QStringLiteral("contactTitleLabel"));
	title->setAlignment(Qt::AlignCenter);
	layout->addWidget(title);
	layout->addSpacing(10);

	auto *emailRow = new QHBoxLayout();
	emailRow->setObjectName(QStringLiteral("horizontalLayout_2"));
	emailRow->setSpacing(0);
	auto *emailLabel = new QLabel(lookup_text("Contact.Email.Title"), form);
	emailLabel->setObjectName(QStringLiteral("emailLabel"));
	emailRow->addWidget(emailLabel);
	emailRow->addStretch(1);
	m_identification = new QLabel(form);
	m_identification->setObjectName(QStringLiteral("identificationLabel"));
	emailRow->addWidget(m_identification);
	layout->addLayout(emailRow);

	auto *emailBox = new QVBoxLayout();
	emailBox->setObjectName(QStringLiteral("verticalLayout"));
	emailBox->setSpacing(3);
	m_email = new VTOLineEdit(form);
	m_email->setObjectName(QStringLiteral("emailLineEdit"));
	m_email->setPlaceholderText(lookup_text("Contact.Email.Placeholder"));
	emailBox->addWidget(m_email);
	m_emailTip = new QLabel(lookup_text("Contact.Email.Format.Error"), form);
	m_emailTip->setObjectName(QStringLiteral("emailTipLabel"));
	emailBox->addWidget(m_emailTip);
	layout->addLayout(emailBox);

	auto *typeLabel = new QLabel(lookup_text("Contact.Inquiry.Type"), form);
	typeLabel->setObjectName(QStringLiteral("labelType"));
	layout->addWidget(typeLabel);

	// The type buttons wrap to more rows when their translated texts are long.
	auto *types = new FlowLayout(0, 6, 6);
	types->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	types->setContentsMargins(0, 0, 0, 0);
	m_typeGroup = new VTORadioButtonGroup(this);
	// The position in these two arrays becomes the button id, and on_sendButton_clicked() casts
	// that id to VTO_CONTACTUS_QUESTION_TYPE. Reordering or inserting an entry therefore changes
	// the type that is reported: index 2, for example, must stay Consult in both arrays and in the
	// enum.
	const char *const typeNames[] = {"radioButtonTypeError", "radioButtonTypeAdvice", "radioButtonTypeConsult",
					 "radioButtonTypeOther"};
	const char *const typeKeys[] = {"Contact.Inquiry.Type.Error", "Contact.Inquiry.Type.Advice",
					"Contact.Inquiry.Type.Consult", "Contact.Inquiry.Type.Other"};
	for (int id = 0; id < 4; ++id) {
		auto *button = new VTORadioButton(lookup_text(typeKeys[id]), form);
		button->setObjectName(QString::fromLatin1(typeNames[id]));
		types->addWidget(button);
		button->show();
		m_typeGroup->addButton(button, id);
	}
	layout->addLayout(types);
	layout->addSpacing(10);

	auto *questionRow = new QHBoxLayout();
	questionRow->setObjectName(QStringLiteral("horizontalLayout_4"));
	questionRow->setSpacing(8);
	auto *inquiry = new QLabel(lookup_text("Contact.Report.Question"), form);
	inquiry->setObjectName(QStringLiteral("inquiryLabel"));
	inquiry->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	questionRow->addWidget(inquiry);
	m_fileButton = new VTOFileButton(form);
	m_fileButton->setObjectName(QStringLiteral("fileButton"));
	m_fileButton->setMinimumSize(40, 16);
	questionRow->addWidget(m_fileButton);
	questionRow->addStretch(1);
	layout->addLayout(questionRow);

	auto *questionBox = new QVBoxLayout();
	questionBox->setObjectName(QStringLiteral("verticalLayout_2"));
	questionBox->setSpacing(3);
	auto *textBack = new QWidget(form);
	textBack->setObjectName(QStringLiteral("textBackWidget"));
	textBack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	m_textLayout = new QHBoxLayout(textBack);
	m_textLayout->setObjectName(QStringLiteral("horizontalLayout_12"));
	m_textLayout->setSpacing(0);
	m_textLayout->setContentsMargins(10, 8, 0, 8);
	m_text = new VTOTextEdit(textBack);
	m_text->setObjectName(QStringLiteral("textEdit"));
	// Pasted text arrives plain, so it brings no colours or other formatting from its source.
	m_text->setAcceptRichText(false);
	m_text->setPlaceholderText(lookup_text("Contact.Report.Question.Placeholder"));
	m_textLayout->addWidget(m_text);
	questionBox->addWidget(textBack);

	m_tagList = new QListWidget(form);
	m_tagList->setObjectName(QStringLiteral("tagListWidget"));
	// Same height as the placeholder label below. One of the two is shown at a time, and the equal
	// heights keep the form from moving when the first file is added or the last one removed.
	m_tagList->setFixedHeight(70);
	m_tagList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	m_tagList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	m_tagList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	m_tagList->setViewMode(QListView::IconMode);
	m_tagList->setMovement(QListView::Static);
	m_tagList->setWordWrap(false);
	m_tagList->setResizeMode(QListView::Adjust);
	questionBox->addWidget(m_tagList);

	m_tagPlaceholder = new QLabel(lookup_text("Contact.Report.File.Placeholder"), form);
	m_tagPlaceholder->setObjectName(QStringLiteral("tagTextEdit"));
	m_tagPlaceholder->setFixedHeight(70);
	m_tagPlaceholder->setStyleSheet(QStringLiteral("color: #424242;"));
	m_tagPlaceholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	m_tagPlaceholder->setWordWrap(true);
	questionBox->addWidget(m_tagPlaceholder);

	m_tip = new QLabel(form);
	m_tip->setObjectName(QStringLiteral("inquryTipLabel"));
	m_tip->setWordWrap(true);
	questionBox->addWidget(m_tip);
	layout->addLayout(questionBox);

	auto *buttons = new QHBoxLayout();
	buttons->setObjectName(QStringLiteral("horizontalLayout"));
	buttons->setSpacing(10);
	buttons->addStretch(1);
	m_send = new QPushButton(lookup_text("Contact.Report.Send"), form);
	m_send->setObjectName(QStringLiteral("sendButton"));
	buttons->addWidget(m_send);
	m_cancel = new QPushButton(lookup_text("Cancel"), form);
	m_cancel->setObjectName(QStringLiteral("cancelButton"));
	buttons->addWidget(m_cancel);
	buttons->addStretch(1);
	layout->addLayout(buttons);
}

void VTOContactView::initEmailEdit()
{
	// The hidden tip keeps its place in the layout, so the controls below do not jump when it
	// appears.
	QSizePolicy policy = m_emailTip->sizePolicy();
	policy.setRetainSizeWhenHidden(true);
	m_emailTip->setSizePolicy(policy);
	m_emailTip->hide();
	config_t *config = global_config();
	// Takes just a value the user has saved, not a configured default. It is not validated here,
	// as storeEmail() saves whatever was typed; updateSendButtonState() judges it like any other
	// input.
	if (config && config_has_user_value(config, "BasicWindow", "ContactEmail")) {
		const char *stored = config_get_string(config, "BasicWindow", "ContactEmail");
		if (stored && *stored)
			m_email->setText(QString::fromUtf8(stored));
	}
}

void VTOContactView::initConnections()
{
	connect(m_fileButton, &QPushButton::clicked, this, &VTOContactView::on_fileButton_clicked);
	connect(m_send, &QPushButton::clicked, this, &VTOContactView::on_sendButton_clicked);
	connect(m_cancel, &QPushButton::clicked, this, &VTOContactView::on_cancelButton_clicked);
	connect(m_email, &QLineEdit::editingFinished, this, &VTOContactView::on_emailLineEdit_editingFinished);
	connect(m_email, &QLineEdit::textChanged, this, &VTOContactView::on_emailLineEdit_textChanged);
	// Queued: the check reads the document after the edit has settled.
	connect(m_text, &QTextEdit::textChanged, this, &VTOContactView::on_textEdit_textChanged, Qt::QueuedConnection);
	// Needed because updateSendButtonState() will not enable Send before a type is checked: a user
	// who picks the type last would otherwise be left with a disabled button.
	connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int) { updateSendButtonState(); });
}

// Prefills the message and marks it so that later edits can be checked against it. For "abc" the
// text becomes "abc" plus a line break: positions 0 to 3 get the grey colour and mark 111,
// positions 3 to 4, the break, get mark 222. With an empty message m_questionPrefix stays empty,
// which turns the check off.
void VTOContactView::setQuestionPrefix(const QString &message)
{
	if (message.isEmpty())
		return;
	m_questionPrefix = message + QLatin1Char('\n');
	m_prefillMessage = message;
	// Blocks textChanged during the setup. The state of Send is therefore refreshed by hand at the
	// end.
	const QSignalBlocker blocker(m_text);
	m_text->setPlainText(m_questionPrefix);

	QTextCursor cursor(m_text->document());
	QTextCharFormat grey;
	grey.setForeground(QColor(QStringLiteral("#bababa")));
	grey.setProperty(k_prefix_property, k_prefix_mark);
	cursor.setPosition(0);
	cursor.setPosition(int(message.size()), QTextCursor::KeepAnchor);
	cursor.mergeCharFormat(grey);
	QTextCharFormat lineBreak;
	lineBreak.setForeground(Qt::white);
	lineBreak.setProperty(k_break_property, k_break_mark);
	cursor.setPosition(int(message.size()));
	cursor.setPosition(int(message.size()) + 1, QTextCursor::KeepAnchor);
	cursor.mergeCharFormat(lineBreak);
	// Formatting is no edit the user may undo.
	m_text->document()->clearUndoRedoStacks();

	m_text->setFocus();
	// Puts the caret behind the line break, so typing starts after the protected part.
	m_text->moveCursor(QTextCursor::End);
	updateSendButtonState();
}

QString VTOContactView::question() const
{
	return m_text->toPlainText();
}

// Before the @ stand non-empty pieces joined by single dots, so a leading dot or two in a row
// fail. After it at least one label with a dot must precede the final one: "mail.example" matches,
// "example" alone does not. An empty string is invalid. The pattern is static, so it is built
// once.
bool VTOContactView::isEmailValid(const QString &email)
{
	// The final label takes any length of 2 or more letters (".photography").
	static const QRegularExpression k_pattern(
		QStringLiteral("^[\\w!#$\\\\%&'*+/=?`{|}~^-]+(?:\\.[\\w!#$\\\\%&'*+/=?`{|}~^-]+)*@"
			       "(?:[a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,}$"));
	return k_pattern.match(email).hasMatch();
}

bool VTOContactView::isEmailValid() const
{
	return isEmailValid(m_email->text());
}

void VTOContactView::on_emailLineEdit_editingFinished()
{
	// Judged when the field loses focus or Enter is pressed, not at each key, so a half-typed
	// address shows no error. An empty field does show it.
	m_emailTip->setVisible(!isEmailValid());
}

void VTOContactView::on_emailLineEdit_textChanged(const QString &)
{
	updateSendButtonState();
	m_emailTip->hide();
}

// Undoes an edit that damaged the prefix, then cuts text that is too long. Both marks are needed.
// With prefix "abc", deleting "c" leaves no 111 where the last prefix character belongs. Typing
// "x" in front leaves a marked "b" there, but moves "c" to where the break was, and the missing
// 222 gives it away.
void VTOContactView::on_textEdit_textChanged()
{
	if (!m_questionPrefix.isEmpty()) {
		const int length = int(m_prefillMessage.size());
		QTextCursor cursor(m_text->document());
		cursor.setPosition(0);
		// characterCount() includes the final paragraph separator, so the last valid cursor
		// position is one less. setPosition() refuses a position beyond it and leaves the cursor
		// where it was, hence the clamp for text shorter than the prefix.
		cursor.setPosition(std::min(length, m_text->document()->characterCount() - 1), QTextCursor::KeepAnchor);
		// charFormat() describes the single character at the cursor, not the whole selection.
		const QVariant prefix = cursor.charFormat().property(k_prefix_property);
		QVariant lineBreak;
		// If the text is too short to hold the break, lineBreak stays invalid. toInt() then gives
		// 0, which is not 222, and the edit is undone.
		if (length + 1 <= m_text->document()->characterCount() - 1) {
			cursor.setPosition(length);
			cursor.setPosition(length + 1, QTextCursor::KeepAnchor);
			lineBreak = cursor.charFormat().property(k_break_property);
		}
		if (prefix.toInt() != k_prefix_mark || lineBreak.toInt() != k_break_mark) {
			// Without the blocker the undo would emit textChanged and queue this slot again.
			const QSignalBlocker blocker(m_text);
			// Takes back the latest step on the undo stack. setQuestionPrefix() cleared that stack
			// after formatting, so undo cannot go back past the prefilled text.
			m_text->document()->undo();
		}
	}
	// The prefix counts towards the limit. The cut is made at the end of the document: text pasted
	// into the middle stays, and the tail is lost.
	if (m_text->toPlainText().size() > k_max_question) {
		const QSignalBlocker blocker(m_text);
		QTextCursor cursor(m_text->document());
		cursor.setPosition(k_max_question);
		cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
		cursor.removeSelectedText();
		m_text->setTextCursor(cursor);
	}
	// Called directly, since the corrections above were made with signals blocked.
	updateSendButtonState();
}

void VTOContactView::updateSendButtonState()
{
	if (!isEmailValid()) {
		m_send->setEnabled(false);
		return;
	}
	// Leaves the button as it is. It starts disabled, and the line that can enable it is reached
	// only with a type checked.
	if (m_typeGroup->checkedId() < 0)
		return;
	// One of the two is enough: a file without text, or text without a file. A prefilled prefix
	// counts as text.
	m_send->setEnabled(!m_attachments.isEmpty() || !m_text->toPlainText().isEmpty());
}

bool VTOContactView::isSupportedFileType(const QFileInfo &file) const
{
	static const QSet<QString> k_types{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("gif"),
					   QStringLiteral("png"), QStringLiteral("avi"), QStringLiteral("mp4"),
					   QStringLiteral("mpv"), QStringLiteral("mov"), QStringLiteral("txt"),
					   QStringLiteral("zip")};
	// Goes by the last suffix of the name, whatever its case; the content is not opened.
	// "PHOTO.JPG" passes as jpg, while "a.tar.gz" is refused because its suffix is gz.
	const QString suffix = file.suffix();
	const QString lower = suffix.toLower();
	log_info(false, k_contactview_module, __FILE__, __LINE__,
		 "file name is %s, file suffix is %s, file suffix lower is %s", file.fileName().toUtf8().constData(),
		 suffix.toUtf8().constData(), lower.toUtf8().constData());
	return !file.fileName().isEmpty() && k_types.contains(lower);
}

// Returns 0 for accepted, 1 for a wrong type and 2 for too large. The caller keeps the highest
// code of a batch, so the numbers are also a ranking. A file that is both too large and of a wrong
// type gives 2, and one of exactly k_max_file_size is already too large.
int VTOContactView::checkFile(const QFileInfo &file)
{
	if (file.size() >= k_max_file_size)
		return 2;
	return isSupportedFileType(file) ? 0 : 1;
}

bool VTOContactView::isTotalSizeAllowed(const QStringList &picked) const
{
	// Adds up the files already attached and the whole new pick, including files that checkFile()
	// may refuse afterwards. A total equal to the limit is not allowed.
	qint64 total = 0;
	for (const QFileInfo &file : m_attachments)
		total += file.size();
	for (const QString &path : picked)
		total += QFileInfo(path).size();
	return total < k_max_total_size;
}

// Limits on count and total size refuse the whole pick and attach nothing. Type and single size
// are judged file by file, so the good files of a mixed pick are kept.
void VTOContactView::on_fileButton_clicked()
{
	contact_ui_step(" VTOContactView fileButton Button");
	if (m_attachments.size() >= k_max_files) {
		m_tip->setText(lookup_text("Contact.File.Max.Count"));
		return;
	}
	const QString filter = QStringLiteral("Image Files(*.bmp *.jpg *.gif *.png);;Video Files(*.avi *.mp4 *.mpv "
					      "*.mov);;Text Files(*.txt);;Zip Files(*.zip)");
	QStringList picked;
	{
		// The inner block ends the locker's life as soon as the picker returns, before any result
		// is handled.
		vto::HotKeyLocker locker;
		picked = g_contact_file_picker ? g_contact_file_picker(this, m_lastFolder, filter)
					       : QFileDialog::getOpenFileNames(this, QString(), m_lastFolder, filter);
	}
	// A cancelled dialog changes nothing; a tip from an earlier pick stays.
	if (picked.isEmpty())
		return;
	if (m_attachments.size() + picked.size() > k_max_files) {
		m_tip->setText(lookup_text("Contact.File.Max.Count"));
		return;
	}
	if (!isTotalSizeAllowed(picked)) {
		m_tip->setText(lookup_text("Contact.Report.File.Max20M"));
		return;
	}
	int reason = 0;
	for (const QString &path : picked) {
		const QFileInfo file(path);
		const int refused = checkFile(file);
		if (refused == 0)
			m_attachments.append(file);
		// Keeps the most serious refusal. For a good png, an exe and an oversized mp4 the codes
		// are 0, 1 and 2: the png is attached and the tip speaks of the size.
		reason = std::max(reason, refused);
		// Remembered for refused files too, so the next dialog opens where the user last looked.
		m_lastFolder = file.absolutePath();
	}
	updateFileList();
	// Has to follow the rebuild; new files are appended, so the end of the list shows them.
	m_tagList->scrollToBottom();
	if (reason == 2)
		m_tip->setText(lookup_text("Contact.Report.File.Max10M"));
	else if (reason == 1)
		m_tip->setText(lookup_text("Contact.File.Format.Error"));
	else
		m_tip->clear();
}

// Rebuilds the list from m_attachments rather than patching it, which keeps each chip's index
// equal to the position of its file. It must run after any change to m_attachments.
void VTOContactView::updateFileList()
{
	m_tagPlaceholder->setVisible(m_attachments.isEmpty());
	m_tagList->setVisible(!m_attachments.isEmpty());
	m_tagList->clear();
	m_tagList->setSpacing(7);
	for (int i = 0; i < m_attachments.size(); ++i) {
		auto *chip = new VTOFileItemView(i, m_attachments[i].fileName());
		chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
		connect(chip, &VTOFileItemView::deleteItem, this, &VTOContactView::onDeleteFile);
		auto *item = new QListWidgetItem(m_tagList);
		item->setSizeHint(chip->size());
		// The chip was created without a parent; the list takes ownership of it here.
		m_tagList->setItemWidget(item, chip);
	}
	// Removing the last file can disable Send when there is no text, and adding the first one can
	// enable it.
	updateSendButtonState();
}

void VTOContactView::onDeleteFile(int index)
{
	contact_ui_step(" VTOContactView deleteItem Button");
	// The chips stay until the queued rebuild runs, so an index may be out of date. With two
	// files, a second click on chip 1 arrives when one file is left, and 1 is then out of range.
	if (index < 0 || index >= m_attachments.size())
		return;
	m_attachments.removeAt(index);
	m_tip->clear();
	// Later: the chip that asked is deleted with the list it sits in.
	QMetaObject::invokeMethod(
		this, [this] { updateFileList(); }, Qt::QueuedConnection);
}

// Saves the address as typed, valid or not, for the next time the form opens. It runs on cancel
// and when a send closes the dialog, not when a failed upload leaves the form open.
void VTOContactView::storeEmail()
{
	if (config_t *config = global_config()) {
		config_set_string(config, "BasicWindow", "ContactEmail", m_email->text().toUtf8().constData());
		// Writes through a temporary file with the extension "tmp" and keeps no backup, so an
		// interrupted save does not leave a half-written configuration.
		config_save_safe(config, "tmp", nullptr);
	}
}

void VTOContactView::on_sendButton_clicked()
{
	// The overlay keeps clicks off the form; a click queued before it sends nothing either.
	if (m_sending)
		return;
	m_sending = true;
	showLoading(content());
	contact_ui_step(" VTOContactView sendButton Button");
	contact_action_record("send");
	const QString text = m_text->toPlainText();
	// A copy, so that the diagnostics file never enters m_attachments. It gets no chip, does not
	// use up the user's file count and is not sent twice on a retry.
	QList<QFileInfo> files = m_attachments;
	const QString userInfo = writeUserInfoFile();
	// An empty path means the diagnostics could not be written; the report then goes out without
	// them.
	if (!userInfo.isEmpty())
		files.append(QFileInfo(userInfo));

	// The view may be destroyed before the upload callback returns. The pointer then turns null,
	// and the function must leave without touching a member.
	const QPointer<VTOContactView> self(this);
	// Stands if there are no host callbacks, so the user sees the network message instead of a
	// silent failure.
	vto_upload_file_result_t result = VTO_UPLOAD_FILE_FAILED;
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		result = callbacks->vto_upload_contactus_files(
			static_cast<VTO_CONTACTUS_QUESTION_TYPE>(m_typeGroup->checkedId()), m_email->text(), text,
			files);
	if (!self)
		return;
	hideLoading();
	// Deletes the folder with the diagnostics in it, so it has to wait until the upload has
	// returned.
	m_userInfoDir.reset();
	m_sending = false;

	// A dialog closed during the upload ends here whatever the result, so no warning appears for a
	// form that is no longer on screen.
	if (result == VTO_UPLOAD_FILE_SUCCESS || !isVisible()) {
		storeEmail();
		accept();
		return;
	}
	const char *key = nullptr;
	switch (result) {
	case VTO_UPLOAD_FILE_FAILED:
		key = "Contact.Check.Network.Error";
		break;
	case VTO_UPLOAD_FILE_EMAIL_REFUSED:
		key = "Contact.Email.Format.Error";
		break;
	case VTO_UPLOAD_FILE_FORMAT_REFUSED:
		key = "Contact.File.Format.Error";
		break;
	case VTO_UPLOAD_FILE_TOO_MANY:
		key = "Contact.File.Max.Count";
		break;
	// Other results are logged without a message. As in the cases above, the form stays open with
	// its content, and the user can send again.
	default:
		log_warn(false, k_contactview_module, __FILE__, __LINE__, "vto_upload_contactus_files other error");
		return;
	}
	VTOAlertView::warning(vto_get_main_view(), lookup_text("Alert.Title"), lookup_text(key), QDialogButtonBox::Ok,
			      QDialogButtonBox::Ok);
}

void VTOContactView::on_cancelButton_clicked()
{
	contact_ui_step(" VTOContactView cancelButton Button");
	contact_action_record("cancel");
	storeEmail();
	reject();
}

void VTOContactView::showLoading(QWidget *widget)
{
	// Ensures that there is one overlay at most, with one timer and one filter.
	hideLoading();
	if (!widget)
		return;
	m_overlayParent = widget;
	m_loadingOverlay = new QWidget(widget);
	m_loadingOverlay->setObjectName(QStringLiteral("loadingBG"));
	m_loadingOverlay->setGeometry(widget->rect());
	m_loadingOverlay->show();
	// As a raised child covering the whole widget, the overlay receives the mouse clicks meant for
	// the controls below.
	m_loadingOverlay->raise();
	auto *layout = new QHBoxLayout(m_loadingOverlay);
	auto *button = new QPushButton(m_loadingOverlay);
	button->setObjectName(QStringLiteral("loadingBtn"));
	layout->addWidget(button);
	button->show();
	m_loadingEvent.startLoadingTimer(button, 100);
	// Lets eventFilter() resize the overlay along with the widget, since no layout manages it.
	widget->installEventFilter(this);
}

// Can be called at any time: both parts test their pointer and clear it, so a second call does
// nothing. showLoading(), the end of a send and the destructor rely on that.
void VTOContactView::hideLoading()
{
	if (m_overlayParent) {
		m_overlayParent->removeEventFilter(this);
		m_overlayParent = nullptr;
	}
	if (m_loadingOverlay) {
		// Stopped before the delete, because the timer was started with the button that lives
		// inside the overlay.
		m_loadingEvent.stopLoadingTimer();
		delete m_loadingOverlay;
		m_loadingOverlay = nullptr;
	}
}

// Serves two watched objects, the widget under the overlay and the editor's scroll bar. It only
// observes: the event always goes on to the base class, whose answer is returned.
bool VTOContactView::eventFilter(QObject *watched, QEvent *event)
{
	if (m_loadingOverlay && watched == m_overlayParent && event->type() == QEvent::Resize) {
		const QSize size = m_overlayParent->size();
		m_loadingOverlay->setGeometry(0, 0, size.width(), size.height());
	}
	if (watched == m_watchedScrollBar && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
		QMargins margins = m_textLayout->contentsMargins();
		// With the bar visible the right margin drops to 0 so that the bar sits at the edge;
		// without it the text gets its 10 pixels back.
		margins.setRight(event->type() == QEvent::Show ? 0 : 10);
		m_textLayout->setContentsMargins(margins);
	}
	return VTODialogView::eventFilter(watched, event);
}

void VTOContactView::closeEvent(QCloseEvent *event)
{
	// Ignoring the event keeps the dialog open when Alt and F4 are both down as it arrives. Other
	// ways of closing pass through.
	if (vto_is_key_down(Qt::Key_Alt) && vto_is_key_down(Qt::Key_F4)) {
		event->ignore();
		return;
	}
	VTODialogView::closeEvent(event);
}

// ---- userInfo.txt ------------------------------------------------------------

namespace {

// Converts a linear volume to decibels: 1.0 gives 0, 0.5 gives about -6.02, and silence comes out
// as minus infinity.
std::string contact_db_text(float volume)
{
	std::ostringstream out;
	out << obs_mul_to_db(volume);
	return out.str();
}

const char *contact_monitoring_name(obs_monitoring_type type)
{
	switch (type) {
	case OBS_MONITORING_TYPE_MONITOR_ONLY:
		return "Monitor Only";
	case OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT:
		return "Monitor and Output";
	default:
		return "None";
	}
}

// State handed through the void pointer of the libobs enumerations. The stream belongs to
// userInfoText() and has to outlive them.
struct ContactSceneWriter {
	QTextStream *out = nullptr;
	bool insideGroup = false;
};

// Writes one scene item and, for a group, its members by passing itself to the group enumeration
// with the same data. The flag makes members indent by six spaces instead of four.
bool contact_write_item(obs_scene_t *, obs_sceneitem_t *item, void *data)
{
	auto *writer = static_cast<ContactSceneWriter *>(data);
	obs_source_t *source = obs_sceneitem_get_source(item);
	const QString indent = writer->insideGroup ? QStringLiteral("      ") : QStringLiteral("    ");
	QTextStream &out = *writer->out;
	out << indent << "source: " << QString::fromUtf8(obs_source_get_name(source)) << "("
	    << QString::fromUtf8(obs_source_get_id(source)) << ")\n";
	const obs_monitoring_type monitoring = obs_source_get_monitoring_type(source);
	if (monitoring != OBS_MONITORING_TYPE_NONE)
		out << indent << "Audio Monitoring: " << contact_monitoring_name(monitoring)
		    << ", Volume: " << QString::fromStdString(contact_db_text(obs_source_get_volume(source)))
		    << " db\n";
	if (obs_sceneitem_is_group(item)) {
		writer->insideGroup = true;
		obs_sceneitem_group_enum_items(item, contact_write_item, data);
		// Reset so that items following the group in the scene return to the outer indent.
		writer->insideGroup = false;
	}
	// True asks libobs to go on with the next item; false would end the list early.
	return true;
}

const char *contact_scale_name(obs_scale_type type)
{
	// The numbers are those of obs_scale_type, where Bicubic (2) comes before Bilinear (3).
	switch (int(type)) {
	case 0:
		return "Disabled";
	case 1:
		return "Point";
	case 2:
		return "Bicubic";
	case 3:
		return "Bilinear";
	case 4:
		return "Lanczos";
	case 5:
		return "Area";
	default:
		return "";
	}
}

const char *contact_color_space_name(video_colorspace space)
{
	switch (int(space)) {
	case 1:
		return "Rec. 601";
	case 3:
		return "sRGB";
	case 4:
		return "Rec. 2100 (PQ)";
	case 5:
		return "Rec. 2100 (HLG)";
	// The default colour space, 0, is reported as Rec. 709, just like the explicit value 2.
	case 0:
	case 2:
		return "Rec. 709";
	default:
		return "Unknown";
	}
}

} // namespace

// Collects the diagnostics as plain text in memory; writeUserInfoFile() puts them on disk.
// Sections on video and audio settings are left out when libobs has none to give.
QString VTOContactView::userInfoText()
{
	QString text;
	QTextStream out(&text);
	config_t *global = global_config();
	// Without a global configuration this reads as false.
	const bool hwAccel = global && config_get_bool(global, "General", "BrowserHWAccel");
	out << "Base Info:\n";
	out << "  VeltoCast Version: " << k_app_version << "\n";
	out << "  UserId: " << VTOLoginUserInfo::instance()->getUserCode() << "\n";
	out << "  Current Date/Time:" << QString::fromStdString(current_time_text()) << "\n";
	out << "  Browser Hardware Acceleration: " << (hwAccel ? "true" : "false") << "\n";
	out << "  Portable mode: " << (is_portable_mode() ? "true" : "false") << "\n";
	out << "  QuzoSession = " << QString::fromStdString(log_session_id()) << "\n";

	QString sceneName;
	// The scene that goes out: in studio mode the program's, not the one edited.
	if (OBSSourceAutoRelease live = obs_frontend_get_current_scene()) {
		sceneName = QString::fromUtf8(obs_source_get_name(live));
	} else {
		// Used when the frontend reports no current scene. If the main window has none either, the
		// line is still written, with an empty name. The AutoRelease wrappers give their reference
		// back at the end of the scope, after the name has been copied.
		if (OBSSceneAutoRelease scene = main_window_current_scene(main_window()))
			sceneName = QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene)));
	}
	out << "  CurrentSceneName = " << sceneName << "\n";

	out << "\nLoaded Scenes:\n";
	ContactSceneWriter writer{&out, false};
	obs_enum_scenes(
		[](void *data, obs_source_t *source) {
			auto *w = static_cast<ContactSceneWriter *>(data);
			*w->out << "  scene '" << QString::fromUtf8(obs_source_get_name(source)) << "':\n";
			// Passes the same data pointer on, because contact_write_item() casts it back to
			// ContactSceneWriter.
			if (obs_scene_t *scene = obs_scene_from_source(source))
				obs_scene_enum_items(scene, contact_write_item, data);
			return true;
		},
		&writer);

	out << "\nDefault Audio Mixer:\n";
	std::vector<obs_source_t *> devices;
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			if (obs_source_get_flags(source) & 8)
				static_cast<std::vector<obs_source_t *> *>(data)->push_back(source);
			return true;
		},
		&devices);
	for (obs_source_t *source : devices)
		out << "  " << QString::fromUtf8(obs_source_get_name(source))
		    << ": Audio Monitoring: " << contact_monitoring_name(obs_source_get_monitoring_type(source))
		    << ", Volume: " << QString::fromStdString(contact_db_text(obs_source_get_volume(source)))
		    << " db\n";

	const char *deviceName = nullptr;
	const char *deviceId = nullptr;
	obs_get_audio_monitoring_device(&deviceName, &deviceId);
	out << "\nAudio monitoring device:\n";
	// A null name or id is printed as empty text.
	out << "  Name: " << QString::fromUtf8(deviceName ? deviceName : "") << "\n";
	out << "  Id: " << QString::fromUtf8(deviceId ? deviceId : "") << "\n";

	obs_video_info ovi{};
	if (obs_get_video_info(&ovi)) {
		out << "\nVideo Settings:\n";
		out << "  Base resolution: " << ovi.base_width << "x" << ovi.base_height << "\n";
		out << "  Output resolution: " << ovi.output_width << "x" << ovi.output_height << "\n";
		out << "  Downscale filter: " << contact_scale_name(ovi.scale_type) << "\n";
		// Written as a fraction, so that a rate such as 30000/1001 is not rounded.
		out << "  Fps: " << ovi.fps_num << "/" << ovi.fps_den << "\n";
		out << "  Format: " << get_video_format_name(ovi.output_format) << "\n";
		// Stays "None" for RGB formats. For YUV it joins colour space and range, for example "Rec.
		// 709/Partial"; any range other than full counts as partial.
		QString yuv = QStringLiteral("None");
		if (format_is_yuv(ovi.output_format))
			yuv = QString::fromLatin1(contact_color_space_name(ovi.colorspace)) + QLatin1Char('/') +
			      (ovi.range == VIDEO_RANGE_FULL ? QStringLiteral("Full") : QStringLiteral("Partial"));
		out << "  YUV Mode: " << yuv << "\n";
	}
	obs_audio_info oai{};
	if (obs_get_audio_info(&oai)) {
		out << "\nAudio Settings:\n";
		out << "  Samples per sec: " << oai.samples_per_sec << "\n";
		// The speaker layout as its enum number; stereo, for example, is 2.
		out << "  Speakers: " << int(oai.speakers) << "\n";
	}
	out.flush();
	return text;
}

// Returns the absolute path of the written file, or an empty string on failure. The folder is held
// in m_userInfoDir rather than in a local, because a QTemporaryDir removes its folder when
// destroyed and the upload still has to read the file.
QString VTOContactView::writeUserInfoFile()
{
	// A folder of our own (0700): a planted file or link in the shared
	// temporary folder cannot take the diagnostics' place.
	m_userInfoDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velto-contact-XXXXXX"));
	if (!m_userInfoDir->isValid()) {
		m_userInfoDir.reset();
		log_info(false, k_contactview_module, __FILE__, __LINE__, "write userinfo to local file failed");
		return {};
	}
	QFile file(m_userInfoDir->filePath(QStringLiteral("userInfo.txt")));
	// NewOnly makes the open fail if the name already exists, instead of writing into a file that
	// something else created.
	if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) {
		m_userInfoDir.reset();
		log_info(false, k_contactview_module, __FILE__, __LINE__, "write userinfo to local file failed");
		return {};
	}
	// Narrows access to the owner before any of the diagnostics are written.
	file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
	file.write(userInfoText().toUtf8());
	// Flushes what is still buffered, so the upload, which opens the file by its path, finds it
	// complete.
	file.close();
	return QFileInfo(file).absoluteFilePath();
}
