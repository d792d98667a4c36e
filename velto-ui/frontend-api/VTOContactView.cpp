#include "VTOContactView.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_contact_module = "main/contact";

} // namespace

VTOContactView::VTOContactView(const QString &message, const QString &additionalMessage, QWidget *parent)
	: VTODialogView(parent), m_additional(additionalMessage)
{
	setObjectName(QStringLiteral("VTOContactView"));
	setWindowTitle(lookup_text("Basic.MainMenu.Help.ContactUs"));
	setHasMinButton(false);
	setResizeEnabled(false);
	setModal(true);
	log_info(false, k_contact_module, __FILE__, __LINE__, "contact form requested; not available yet");

	QWidget *form = content();
	auto *layout = new QVBoxLayout(form);
	layout->setContentsMargins(40, 30, 40, 30);
	layout->setSpacing(12);

	auto *notice = new QLabel(lookup_text("Contact.NotAvailable"), form);
	notice->setObjectName(QStringLiteral("contactNotice"));
	notice->setWordWrap(true);
	layout->addWidget(notice);

	// The caller's text is the user's question, shown as text, never as markup.
	m_question = new QPlainTextEdit(form);
	m_question->setObjectName(QStringLiteral("textEdit"));
	m_question->setPlainText(message);
	m_question->setReadOnly(true);
	m_question->setVisible(!message.isEmpty());
	layout->addWidget(m_question, 1);

	auto *buttons = new QHBoxLayout();
	buttons->addStretch(1);
	m_close = new QPushButton(lookup_text("Close"), form);
	m_close->setObjectName(QStringLiteral("cancelButton"));
	buttons->addWidget(m_close);
	buttons->addStretch(1);
	layout->addLayout(buttons);
	connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
	setFixedSize(480, 360);
}

VTOContactView::~VTOContactView() = default;

QString VTOContactView::question() const
{
	return m_question->toPlainText();
}
