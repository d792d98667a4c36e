/*
 * Builds a notice dialog in one pass: the constructor lays out the widgets, wires the two buttons
 * by object name, checks both addresses, and then makes the body page and offers the link only for
 * web pages. Both buttons end the dialog with accept(), the learn-more one after opening the link.
 * A close hides the dialog and closes the page's browser.
 */
#include "VTONoticeView.h"
#include "page-dialog-parts.hpp"

#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwebview/browser.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/named-widget.hpp>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "main/notice";

QString text(const char *key)
{
	return QCoreApplication::translate("VTONoticeView", key);
}

// The longer side decides the direction and is the fixed one: gap(20, 39) is 39 px of vertical
// space, since 20 > 39 is false. Equal sides count as vertical.
QSpacerItem *gap(int width, int height)
{
	return new QSpacerItem(width, height, width > height ? QSizePolicy::Fixed : QSizePolicy::Minimum,
			       width > height ? QSizePolicy::Minimum : QSizePolicy::Fixed);
}

} // namespace

// Holds plain pointers: the widgets are children of the form passed to setupUi(), so destroying
// this struct deletes none of them.
struct VTONoticeView::Form {
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *topLabel = nullptr;
	QFrame *middleWidget = nullptr;
	QHBoxLayout *horizontalMiddleLayout = nullptr;
	QLabel *lineView = nullptr;
	QPushButton *learnMoreButton = nullptr;
	QPushButton *confirmButton = nullptr;

	void setupUi(QWidget *form)
	{
		form->setObjectName(QStringLiteral("VTONoticeView"));

		verticalLayout = vto::ui::named_layout<QVBoxLayout>(form, "verticalLayout");
		verticalLayout->addItem(gap(20, 39));

		auto *titleLayout = new QHBoxLayout();
		titleLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
		titleLayout->setContentsMargins(60, -1, 60, -1);
		topLabel = new QLabel(form);
		topLabel->setObjectName(QStringLiteral("topLabel"));
		topLabel->setAlignment(Qt::AlignCenter);
		topLabel->setWordWrap(true);
		// A notice's title is text, never markup.
		topLabel->setTextFormat(Qt::PlainText);
		titleLayout->addWidget(topLabel);
		verticalLayout->addLayout(titleLayout);
		verticalLayout->addItem(gap(20, 30));

		middleWidget = add_page_frame(form, verticalLayout, "horizontalLayout_4", "horizontalMiddleLayout",
					      horizontalMiddleLayout);
		verticalLayout->addItem(gap(20, 30));

		auto *lineLayout = new QHBoxLayout();
		lineLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
		lineView = new QLabel(form);
		lineView->setObjectName(QStringLiteral("lineView"));
		lineView->setFixedHeight(1);
		lineView->setAutoFillBackground(true);
		lineLayout->addWidget(lineView);
		verticalLayout->addLayout(lineLayout);
		verticalLayout->addItem(gap(20, 20));

		auto *buttonLayout = new QHBoxLayout();
		buttonLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
		buttonLayout->setSpacing(10);
		buttonLayout->setContentsMargins(-1, -1, -1, 20);
		// Equal expanding spacers on both sides keep the buttons centred, also when the learn-more
		// button is hidden and OK stands alone.
		buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		learnMoreButton = new QPushButton(form);
		learnMoreButton->setObjectName(QStringLiteral("learnMoreButton"));
		learnMoreButton->setText(text("Notice.Bottom.Learn.Button.Text"));
		buttonLayout->addWidget(learnMoreButton);
		confirmButton = new QPushButton(form);
		confirmButton->setObjectName(QStringLiteral("confirmButton"));
		confirmButton->setText(text("OK"));
		buttonLayout->addWidget(confirmButton);
		buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		verticalLayout->addLayout(buttonLayout);
	}
};

VTONoticeView::VTONoticeView(const QString &content, const QString &title, const QString &detailLink, QWidget *parent)
	: VTODialogView(parent), ui(std::make_unique<Form>()), m_pageUrl(content), m_link(detailLink), m_title(title)
{
	// The parameter hides the method of the same name, hence this->. The object names set here
	// must exist before connectSlotsByName(), which ties confirmButton's clicked signal to
	// on_confirmButton_clicked(); renaming either side alone leaves the button dead.
	ui->setupUi(this->content());
	QMetaObject::connectSlotsByName(this);

	setResizeEnabled(false);
	vto_add_css(this, {QStringLiteral("VTONoticeView")});
	setHasMinButton(false);
	setHasCloseButton(false);
	setMoveInContent(true);

	// A notice without a page leaves the middle empty; none is made. The
	// address comes from the back end: only a web page is loaded.
	if (!content.isEmpty() && !vto::isWebPage(QUrl(content, QUrl::StrictMode))) {
		// Only the scheme is logged, not the address. The byte array is a named local so that
		// constData() stays valid through the call.
		const QByteArray scheme = QUrl(content).scheme().toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "the notice page is no web page (scheme \"%s\")",
			 scheme.constData());
	} else if (!content.isEmpty()) {
		m_page = add_dark_page(ui->middleWidget, ui->horizontalMiddleLayout, content);
	}

	// The sheet's "Win" form: no caption bar.
	setProperty("type", QStringLiteral("Win"));
	setHasCaption(false);

	ui->topLabel->setText(title);
	// The link comes from the back end: only a web page is offered, so a
	// record cannot make the button start anything else.
	if (!vto::isWebPage(QUrl(detailLink, QUrl::StrictMode)))
		ui->learnMoreButton->hide();

	// m_page may be null here, as for a notice without a page, so the browser is tested before it
	// is closed.
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_page))
			browser->close();
		return true;
	});
}

// Defined here because unique_ptr needs the complete Form to delete it, and the header only
// declares it.
VTONoticeView::~VTONoticeView() = default;

void VTONoticeView::on_confirmButton_clicked()
{
	vto_ui_step(false, k_module, " VTONoticeView Confirm Button", "Click", __FILE__, __LINE__);
	accept();
}

void VTONoticeView::on_learnMoreButton_clicked()
{
	vto_ui_step(false, k_module, " VTONoticeView LearnMore Button", "Click", __FILE__, __LINE__);
	// Parsed in strict mode as in the constructor's check, so the address opened is the one that
	// was checked.
	vto::openWebPage(QUrl(m_link, QUrl::StrictMode));
	accept();
}
