#pragma once
// One cloud-B2B streaming preset in the resolution guide: its thumbnail,
// template name, apply button, and its resolution, bit-rate and key-frame
// texts. A click reports the choice.

#include <QFrame>
#include <QString>

#include <memory>

class ResolutionGuidePage;

struct B2BResolutionPara {
	QString serviceName;
	QString templateName;
	QString resolution;
	QString bitrate;
	QString keyFrameInterval;
	// The round thumbnail the dialog made for the preset.
	QString iconPath;
};

class B2BResolutionGuideItem : public QFrame {
	Q_OBJECT

public:
	explicit B2BResolutionGuideItem(QWidget *parent = nullptr);
	~B2BResolutionGuideItem() override;

	void setItemInfo(const B2BResolutionPara &para, ResolutionGuidePage *page);
	// The apply button and the template name; the icon and other texts stay.
	void setItemEnabled(bool enabled);
	B2BResolutionPara itemInfo() const { return m_para; }
	// The icon shown now.
	QString iconPath() const { return m_iconPath; }

signals:
	void sigResolutionSelected(const QString &solution);

public slots:
	void reloadIcon();

protected:
	void changeEvent(QEvent *event) override;

private:
	struct Form;
	void retranslate();

	std::unique_ptr<Form> ui;
	B2BResolutionPara m_para;
	QString m_iconPath;
};
