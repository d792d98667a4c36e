/*
 * Builds the settings form inside a dialog and compares it with a table of expected rows. walk()
 * resolves a row's name to one object, then checks its class, its nearest named ancestor and the
 * key=value pairs that parseChecks() cuts from the row. readValue() turns the live state into
 * text, so both sides must be spelled alike; expandMargins() and sameFlags() bridge the spellings
 * that may differ. Nothing asserts here: differences come back as lines, and report() joins them
 * into one text, empty when the form matches.
 */
#include "form-walk.hpp"
#include "settings-account-view.hpp"

#include <QAbstractButton>
#include <QCursor>
#include <QLabel>
#include <QMargins>
#include <QMetaProperty>
#include <QStyle>

#include <sstream>

namespace vto::test::settingsform {

FormHost::FormHost() : dialog(std::make_unique<VTODialogView>())
{
	// The dialog has to exist by now, because the form is built into its content widget.
	setup_settings_form(ui, dialog->content());
}

FormHost::~FormHost() = default;

namespace {

std::string str(const QString &s)
{
	return s.toStdString();
}

// Strips blanks only; tabs and line breaks stay. A string of nothing but blanks becomes empty.
std::string trim(const std::string &s)
{
	const auto first = s.find_first_not_of(' ');
	if (first == std::string::npos)
		return {};
	const auto last = s.find_last_not_of(' ');
	return s.substr(first, last - first + 1);
}

// Splits at semicolons outside double quotes and keeps order and duplicates. For example, text="a;
// b"; row=2 gives the pairs (text, a; b) and (row, 2).
std::vector<std::pair<std::string, std::string>> parseChecks(const std::string &checks)
{
	std::vector<std::pair<std::string, std::string>> pairs;
	std::string current;
	bool quoted = false;
	auto flush = [&] {
		const std::string entry = trim(current);
		// Cleared before the early return, so a blank entry, such as the one after a closing
		// semicolon, leaves nothing behind for the next.
		current.clear();
		if (entry.empty())
			return;
		// The first equals sign splits, so a value may hold more of them. An entry without one
		// becomes a key with an empty value.
		const auto eq = entry.find('=');
		std::string key = trim(entry.substr(0, eq));
		std::string value = eq == std::string::npos ? std::string() : trim(entry.substr(eq + 1));
		// Quotes come off after trimming, which is how a value keeps blanks at its ends. The size
		// test keeps a lone quote from counting as both ends.
		if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
			value = value.substr(1, value.size() - 2);
		pairs.emplace_back(key, value);
	};
	for (char c : checks) {
		// The quote also stays in the entry, since flush strips it later. There is no escape for a
		// quote inside a value.
		if (c == '"')
			quoted = !quoted;
		if (c == ';' && !quoted) {
			flush();
			continue;
		}
		current += c;
	}
	// The last entry needs no closing semicolon.
	flush();
	return pairs;
}

std::string policyName(QSizePolicy::Policy policy)
{
	return QMetaEnum::fromType<QSizePolicy::Policy>().valueToKey(policy);
}

// Names a widget or layout; a spacer has no name and is told by hint and policies, for example
// "40x20 Expanding/Minimum".
std::string describeItem(QLayoutItem *item)
{
	if (auto *widget = item->widget())
		return str(widget->objectName());
	if (auto *layout = item->layout())
		return str(layout->objectName());
	if (auto *spacer = item->spacerItem()) {
		const QSize hint = spacer->sizeHint();
		const QSizePolicy sp = spacer->sizePolicy();
		return std::to_string(hint.width()) + "x" + std::to_string(hint.height()) + " " +
		       policyName(sp.horizontalPolicy()) + "/" + policyName(sp.verticalPolicy());
	}
	return "?";
}

// The object must not be null: an item that holds a widget has a null layout, which would then
// compare equal.
bool itemHolds(QLayoutItem *item, QObject *object)
{
	return item && (item->widget() == object || item->layout() == object);
}

std::string join(const QStringList &list)
{
	return str(list.join(QLatin1Char('|')));
}

// An invalid value, which is what property() gives for a name the object lacks, reads "(none)".
// Enums are handled before the switch on type so that they show key names instead of numbers.
std::string variantText(const QMetaProperty &meta, const QVariant &value)
{
	if (!value.isValid())
		return "(none)";
	if (meta.isValid() && meta.isEnumType()) {
		const QMetaEnum e = meta.enumerator();
		const int v = value.toInt();
		return e.isFlag() ? str(QString::fromLatin1(e.valueToKeys(v)))
				  : std::string(e.valueToKey(v) ? e.valueToKey(v) : "?");
	}
	if (value.userType() == qMetaTypeId<QMargins>()) {
		const QMargins m = value.value<QMargins>();
		return std::to_string(m.left()) + "," + std::to_string(m.top()) + "," + std::to_string(m.right()) +
		       "," + std::to_string(m.bottom());
	}
	switch (value.userType()) {
	case QMetaType::QSize: {
		const QSize s = value.toSize();
		return std::to_string(s.width()) + "x" + std::to_string(s.height());
	}
	case QMetaType::QRect: {
		const QRect r = value.toRect();
		return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
		       std::to_string(r.height());
	}
	case QMetaType::QSizePolicy: {
		const QSizePolicy sp = value.value<QSizePolicy>();
		return policyName(sp.horizontalPolicy()) + "/" + policyName(sp.verticalPolicy());
	}
	case QMetaType::QCursor:
		return QMetaEnum::fromType<Qt::CursorShape>().valueToKey(value.value<QCursor>().shape());
	case QMetaType::Bool:
		return value.toBool() ? "true" : "false";
	default:
		break;
	}
	return str(value.toString());
}

// "d" in a margin list: what Qt resolves an unset margin to.
std::string expandMargins(QLayout *layout, const std::string &expected)
{
	std::vector<std::string> parts;
	std::stringstream in(expected);
	for (std::string part; std::getline(in, part, ',');)
		parts.push_back(trim(part));
	// A list without four parts goes back as written, so the mismatch line shows it unchanged.
	if (parts.size() != 4)
		return expected;
	// Same order as readValue() prints margins: left, top, right, bottom. With a top metric of 11,
	// "0, d, 0, 9" becomes "0,11,0,9", also losing the blanks that readValue() never writes.
	const QStyle::PixelMetric metrics[] = {QStyle::PM_LayoutLeftMargin, QStyle::PM_LayoutTopMargin,
					       QStyle::PM_LayoutRightMargin, QStyle::PM_LayoutBottomMargin};
	std::string out;
	for (int i = 0; i < 4; ++i) {
		std::string part = parts[i];
		if (part == "d") {
			// A nested layout leaves the margins to its parent layout.
			QWidget *owner = qobject_cast<QWidget *>(layout->parent());
			part = std::to_string(owner ? owner->style()->pixelMetric(metrics[i], nullptr, owner) : 0);
		}
		out += (i ? "," : "") + part;
	}
	return out;
}

// Follows QObject parents, not layouts, and steps over unnamed objects and Qt's own helpers, such
// as a scroll area's viewport.
std::string namedAncestor(QObject *object)
{
	for (QObject *p = object->parent(); p; p = p->parent()) {
		const QString name = p->objectName();
		if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
			return str(name);
	}
	return "(none)";
}

// Flags have several spellings of one value (AlignRight is AlignTrailing).
bool sameFlags(QObject *object, const std::string &key, const std::string &got, const std::string &want)
{
	const QMetaObject *meta = object->metaObject();
	const int index = meta->indexOfProperty(key.c_str());
	// False means only that equality was not shown here; walk() still compares the texts.
	if (index < 0 || !meta->property(index).isFlagType())
		return false;
	const QMetaEnum e = meta->property(index).enumerator();
	bool okGot = false, okWant = false;
	const int a = e.keysToValue(got.c_str(), &okGot);
	const int b = e.keysToValue(want.c_str(), &okWant);
	// Both spellings must parse: keysToValue() gives -1 for unknown keys, so two different bad
	// names would otherwise pass as equal.
	return okGot && okWant && a == b;
}

} // namespace

// The account section builds a form of its own, whose names repeat the
// dialog's; its tree is not the dialog's.
bool insideOwnForm(QObject *object, QWidget *root)
{
	// The search starts at the parent, so the account view itself still counts as the dialog's
	// while its descendants do not.
	for (QObject *p = object->parent(); p && p != root; p = p->parent())
		if (p->inherits("VTOSettingGeneralView"))
			return true;
	return false;
}

QList<QObject *> formObjects(QWidget *root, const QString &name)
{
	QList<QObject *> found;
	for (QObject *object : root->findChildren<QObject *>(name))
		if (!insideOwnForm(object, root))
			found.append(object);
	return found;
}

// Null stands for both no match and several; walk() counts again to tell them apart. The root is
// tested separately because findChildren() leaves it out.
QObject *findObject(QWidget *root, const std::string &name)
{
	const QString n = QString::fromStdString(name);
	if (root->objectName() == n)
		return root;
	const auto found = formObjects(root, n);
	return found.size() == 1 ? found.front() : nullptr;
}

// Finds the layout that holds the object as a direct item. It compares pointers, so repeated names
// in the account section cannot mislead it.
QLayout *holdingLayout(QWidget *root, QObject *object)
{
	for (QLayout *layout : root->findChildren<QLayout *>()) {
		for (int i = 0; i < layout->count(); ++i) {
			if (itemHolds(layout->itemAt(i), object))
				return layout;
		}
	}
	return nullptr;
}

// Keys that are not plain properties are answered first; the rest fall through to the property
// lookup at the end. A key that does not apply gives "(none)", which a row may also expect.
std::string readValue(QWidget *root, QObject *object, const std::string &key)
{
	auto *widget = qobject_cast<QWidget *>(object);
	auto *layout = qobject_cast<QLayout *>(object);
	if (key == "in") {
		QLayout *holder = holdingLayout(root, object);
		return holder ? str(holder->objectName()) : "(none)";
	}
	if (key == "row" || key == "column" || key == "role") {
		QLayout *holder = holdingLayout(root, object);
		// getItemPosition() wants the item's index, not the object. Without a holder the loop is
		// skipped, both casts below give null and the answer is "(none)".
		int index = -1;
		for (int i = 0; holder && i < holder->count(); ++i) {
			if (itemHolds(holder->itemAt(i), object))
				index = i;
		}
		if (auto *form = qobject_cast<QFormLayout *>(holder)) {
			// Rows count from 0, so a field in the second row reads row "1" and role "field". A
			// form layout has no answer for "column".
			int row = -1;
			QFormLayout::ItemRole role;
			form->getItemPosition(index, &row, &role);
			if (key == "row")
				return std::to_string(row);
			if (key == "role")
				return role == QFormLayout::LabelRole   ? "label"
				       : role == QFormLayout::FieldRole ? "field"
									: "span";
			return "(none)";
		}
		if (auto *grid = qobject_cast<QGridLayout *>(holder)) {
			// The spans are fetched because the call requires them; an item over several cells
			// reports its first row and column.
			int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
			grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
			return key == "row" ? std::to_string(row) : key == "column" ? std::to_string(column) : "(none)";
		}
		return "(none)";
	}
	// Texts are joined with a bar. For a tab widget these are the visible titles, while "pages"
	// and "tabs" below give the object names of the pages.
	if (key == "items") {
		QStringList texts;
		if (auto *combo = qobject_cast<QComboBox *>(object)) {
			for (int i = 0; i < combo->count(); ++i)
				texts << combo->itemText(i);
		} else if (auto *list = qobject_cast<QListWidget *>(object)) {
			for (int i = 0; i < list->count(); ++i)
				texts << list->item(i)->text();
		} else if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
			for (int i = 0; i < tabs->count(); ++i)
				texts << tabs->tabText(i);
		} else if (layout) {
			for (int i = 0; i < layout->count(); ++i)
				texts << QString::fromStdString(describeItem(layout->itemAt(i)));
		} else {
			return "(none)";
		}
		return join(texts);
	}
	if (key == "pages" || key == "tabs") {
		QStringList names;
		if (auto *stack = qobject_cast<QStackedWidget *>(object)) {
			for (int i = 0; i < stack->count(); ++i)
				names << stack->widget(i)->objectName();
		} else if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
			for (int i = 0; i < tabs->count(); ++i)
				names << tabs->widget(i)->objectName();
		} else {
			return "(none)";
		}
		return join(names);
	}
	// isHidden() tells whether the widget itself was hidden, so it works before the dialog is
	// shown, when isVisible() would be false throughout.
	if (key == "hidden" && widget)
		return widget->isHidden() ? "true" : "false";
	if (key == "enabled" && widget)
		return widget->isEnabled() ? "true" : "false";
	if (key == "buddy") {
		auto *label = qobject_cast<QLabel *>(object);
		return label && label->buddy() ? str(label->buddy()->objectName()) : "(none)";
	}
	if (key == "margins" && layout) {
		const QMargins m = layout->contentsMargins();
		return std::to_string(m.left()) + "," + std::to_string(m.top()) + "," + std::to_string(m.right()) +
		       "," + std::to_string(m.bottom());
	}
	const QMetaObject *meta = object->metaObject();
	const int index = meta->indexOfProperty(key.c_str());
	// A dynamic property has no index, so variantText() gets an invalid meta property and goes by
	// the value's type alone.
	const QMetaProperty property = index >= 0 ? meta->property(index) : QMetaProperty();
	return variantText(property, object->property(key.c_str()));
}

// Collects all differences instead of stopping at the first. An empty class or parent in a row
// skips that check; a class must match exactly, so a subclass is reported.
std::vector<std::string> walk(QWidget *root, const std::vector<Row> &rows)
{
	std::vector<std::string> out;
	for (const Row &row : rows) {
		QObject *object = findObject(root, row.name);
		if (!object) {
			// Zero reads "missing", two reads "2 objects of this name". Either way the row's other
			// checks are skipped, as there is no single object to read.
			const auto count = formObjects(root, QString::fromStdString(row.name)).size();
			out.push_back(row.name + ": " +
				      (count ? std::to_string(count) + " objects of this name" : "missing"));
			continue;
		}
		const std::string cls = object->metaObject()->className();
		if (!row.cls.empty() && cls != row.cls)
			out.push_back(row.name + ": class " + cls + ", expected " + row.cls);
		if (!row.parent.empty()) {
			const std::string parent = namedAncestor(object);
			if (parent != row.parent)
				out.push_back(row.name + ": parent " + parent + ", expected " + row.parent);
		}
		for (const auto &[key, expected] : parseChecks(row.checks)) {
			std::string want = expected;
			// Default margins depend on the style of the layout's owner, so they can be resolved
			// only once the object is found.
			if (key == "margins") {
				if (auto *layout = qobject_cast<QLayout *>(object))
					want = expandMargins(layout, expected);
			}
			const std::string got = readValue(root, object, key);
			if (sameFlags(object, key, got, want))
				continue;
			if (got != want)
				out.push_back(row.name + ": " + key + " \"" + got + "\", expected \"" + want + "\"");
		}
	}
	return out;
}

std::string report(const std::vector<std::string> &lines)
{
	std::string text;
	for (const auto &line : lines)
		text += line + "\n";
	return text;
}

} // namespace vto::test::settingsform
