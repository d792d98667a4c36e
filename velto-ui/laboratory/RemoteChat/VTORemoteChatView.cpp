/*
 * Shows the remote chat's guide page in a fixed-size dialog. The constructor builds an empty frame
 * and takes the title from the lab whose id is in the settings; setUrl later puts the page widget
 * into that frame, from the shared factory if one is set and otherwise as a browser widget.
 * Closing hides the window, closes the browser and deletes the view, so a view must be made with
 * new.
 */
#include "VTORemoteChatView.h"

#include "laboratory/VTOLaboratoryManage.h"

#include <host-api/settings.h>
#include <libwebview/browser.h>
#include <libwidgetkit/VTOStyle.h>

#include <QVBoxLayout>

namespace {

// Built on first use and shared between views; it starts empty, which setUrl reads as no factory.
VTORemoteChatView::PageFactory &page_factory()
{
	static VTORemoteChatView::PageFactory factory;
	return factory;
}

} // namespace

// Affects later setUrl calls; passing an empty function brings the browser widget back.
void VTORemoteChatView::setPageFactory(PageFactory factory)
{
	page_factory() = std::move(factory);
}

VTORemoteChatView::VTORemoteChatView(DialogInfo info, QWidget *parent) : VTOSideBarDialogView(info, parent)
{
	VTOLaboratoryManage *lab = VTOLaboratoryManage::instance();
	lab->logStatus(QStringLiteral("remote chat view init"));
	vto_add_css(this, {QStringLiteral("VTORemoteChat")});
	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTORemoteChatView"));
	auto *layout = new QVBoxLayout(form);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	m_backView = new QWidget(form);
	m_backView->setObjectName(QStringLiteral("cefBackView"));
	auto *inner = new QVBoxLayout(m_backView);
	inner->setObjectName(QStringLiteral("verticalLayout_2"));
	inner->setSpacing(0);
	inner->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(m_backView);
	setFixedSize(820, 600);
	setWindowTitle(lab->getLabString(vto::settings::value(vto::settings::k_laboratory_remote_chat_id).trimmed(),
					 QStringLiteral("title")));
	setResizeEnabled(false);
	setAttribute(Qt::WA_DeleteOnClose);
	// m_browserWidget is null until setUrl runs and, as a QPointer, turns null again if the page
	// widget is destroyed first.
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_browserWidget))
			browser->close();
		return true;
	});
}

VTORemoteChatView::~VTORemoteChatView()
{
	VTOLaboratoryManage::instance()->logStatus(QStringLiteral("remote chat view released"));
}

void VTORemoteChatView::setUrl(const QString &url)
{
	m_url = url;
	if (page_factory()) {
		m_browserWidget = page_factory()(url, m_backView);
	} else {
		vto::browser::Params params;
		params.url = url;
		params.backgroundColor = QColor(17, 17, 17, 255);
		params.showAtLoadEnded = true;
		params.parent = m_backView;
		m_browserWidget = vto::browser::newBrowserWidget(params);
	}
	if (m_browserWidget)
		m_backView->layout()->addWidget(m_browserWidget);
}
