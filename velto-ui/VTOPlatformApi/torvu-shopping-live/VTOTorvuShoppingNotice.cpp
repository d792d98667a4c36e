/*
 * Puts a title, a subtitle, a web page and one Confirm button into a fixed 720x488 dialog. The
 * constructor builds the form with an empty page holder, and setURL fills that holder afterwards.
 * Confirm ends the dialog through accept, while a close event runs a callback that hides it and
 * asks the page to end.
 */
#include "VTOTorvuShoppingNotice.h"

#include "VTOTorvuShoppingTermPages.h"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/named-widget.hpp>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace shopping_terms;

namespace {

// Serves as translation context, style resource name, form object name and log context at once, so
// a change here reaches all four.
constexpr const char *k_notice_context = "VTOTorvuShoppingNotice";

// Without a matching translation Qt returns the key itself, which then shows in the dialog.
QString notice_text(const char *key)
{
	return QCoreApplication::translate(k_notice_context, key);
}

} // namespace

// Holds plain pointers into the form. The widgets belong to their Qt parents, so destroying a Form
// deletes none of them.
struct VTOTorvuShoppingNotice::Form {
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *topTitleLabel = nullptr;
	QLabel *topSubTitleLabel = nullptr;
	QLabel *moreTitleLabel = nullptr;
	QWidget *cefBackView = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QLabel *lineView = nullptr;
	QPushButton *closeButton = nullptr;

	void setupUi(QWidget *form)
	{
		form->setObjectName(QLatin1String(k_notice_context));
		verticalLayout = vto::ui::named_layout<QVBoxLayout>(form, "verticalLayout", 0, {0, 40, 0, 0});
		topTitleLabel = addTitle(form, verticalLayout, notice_text("torvushopping.use.term.title"));

		topSubTitleLabel = addSubTitle(form, verticalLayout, notice_text("torvushopping.use.term.sub.title"));
		verticalLayout->addItem(fixedHeight(32));

		auto *moreLayout = new QHBoxLayout();
		moreLayout->setObjectName(QStringLiteral("horizontalLayout"));
		moreLayout->setSpacing(0);
		moreLayout->addItem(fixedWidth(25));
		moreTitleLabel = new QLabel(form);
		moreTitleLabel->setObjectName(QStringLiteral("moreTitleLabel"));
		moreTitleLabel->setText(notice_text("torvushopping.note.more.label"));
		moreLayout->addWidget(moreTitleLabel);
		moreLayout->addItem(expandingWidth());
		verticalLayout->addLayout(moreLayout);
		verticalLayout->addItem(fixedHeight(15));

		auto *pageLayout = new QHBoxLayout();
		pageLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
		pageLayout->setSpacing(0);
		pageLayout->addItem(fixedWidth(25));
		cefBackView = new QWidget(form);
		cefBackView->setObjectName(QStringLiteral("cefBackView"));
		// This layout is kept as a member because setURL needs it to place the page, long after
		// setupUi has returned.
		verticalLayout_2 = new QVBoxLayout(cefBackView);
		verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
		verticalLayout_2->setSpacing(0);
		verticalLayout_2->setContentsMargins(0, 0, 0, 0);
		pageLayout->addWidget(cefBackView);
		pageLayout->addItem(fixedWidth(25));
		verticalLayout->addLayout(pageLayout);
		// Takes the spare height, which keeps the foot at the bottom.
		verticalLayout->addItem(expandingHeight());

		closeButton = footButton(form, "closeButton", notice_text("Confirm"));
		lineView = addFoot(form, verticalLayout, {closeButton});
		verticalLayout->addItem(fixedHeight(20));
	}
};

VTOTorvuShoppingNotice::VTOTorvuShoppingNotice(QWidget *parent) : VTODialogView(parent), ui(std::make_unique<Form>())
{
	vto_add_css(this, {QLatin1String(k_notice_context)});
	ui->setupUi(content());
	// Has to follow setupUi: it searches the existing children for one named closeButton to
	// connect to on_closeButton_clicked.
	QMetaObject::connectSlotsByName(this);
	setFixedFrame(this, 720, 488);
	// m_page is read when the callback runs, so a page that setURL adds later is closed as well.
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		closePage(m_page);
		return true;
	});
}

// Defaulted here because unique_ptr needs the complete Form to delete it, and the header only
// declares it.
VTOTorvuShoppingNotice::~VTOTorvuShoppingNotice() = default;

void VTOTorvuShoppingNotice::setURL(const QString &url)
{
	// Stays null when the page could not be made, and turns null by itself if the page widget is
	// destroyed first.
	m_page = addPage(ui->cefBackView, ui->verticalLayout_2, url);
}

void VTOTorvuShoppingNotice::on_closeButton_clicked()
{
	vto_ui_step(false, k_notice_context, "Live Term Status: VTOTorvuShoppingNotice close button", "Click", __FILE__,
		    __LINE__);
	accept();
}
