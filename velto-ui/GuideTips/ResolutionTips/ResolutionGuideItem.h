#pragma once
// One row of the resolution guide: a destination's icon, its recommended
// resolution with an apply button, and its description lines with an
// optional link to its bit-rate help page. A click reports the choice.

#include <QFrame>
#include <QString>
#include <QVariantMap>

#include <memory>

class ComplexHeaderIcon;
class QLabel;
class QPushButton;

class ResolutionGuideItem : public QFrame {
	Q_OBJECT

public:
	explicit ResolutionGuideItem(QWidget *parent = nullptr);
	~ResolutionGuideItem() override;

	void setItemInfo(const QVariantMap &entry);
	// The apply button and the resolution label; the icon keeps its state.
	void setItemEnabled(bool enabled);
	QVariantMap itemInfo() const { return m_info; }

	// The icon file an entry's "icon" names inside the policy library, or
	// empty when the name is not a plain relative name that stays inside it.
	static QString libraryIconPath(const QString &fileName);
	// The service's icon: its policy tag icon, else the guide's own icon of
	// that service, else the generic platform icon; never empty.
	static QString platformIconPath(const QString &platformName);

signals:
	void sigResolutionSelected(const QString &solution);

protected:
	void changeEvent(QEvent *event) override;

private:
	struct Form;
	void retranslate();
	void addBitrateGuideLink(const QString &url);

	std::unique_ptr<Form> ui;
	QVariantMap m_info;
	QLabel *m_blockLabel = nullptr;
};
