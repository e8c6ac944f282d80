#include "sign_in/post_login_page.h"

#include "home/home_placeholder_page.h"
#include "provider/config_provider.h"
#include "services/net.h"
#include "utils/async.h"
#include "utils/registry.h"
#include "widgets/spinner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PostLoginPage::PostLoginPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("postLoginPage"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new Spinner(QColor(0x67, 0x50, 0xA4), 36, 4, this), 0, Qt::AlignCenter);
    layout->addStretch();
    QTimer::singleShot(0, this, [this] { runDetached(_openHome()); });
}

PostLoginPage::~PostLoginPage() = default;

QCoro::Task<void> PostLoginPage::_openHome() {
    QPointer<PostLoginPage> self(this);
    ConfigProvider* config = Registry::find<ConfigProvider>();
    try {
        const QJsonValue data = co_await Net::post(QStringLiteral("/api/index/flutterConfig"));
        QList<ConfigItemModel> categories;
        if (data.isObject()) {
            const QJsonValue list = data.toObject().value(QStringLiteral("categories"));
            if (!list.isUndefined() && !list.isNull() && !list.isArray())
                throw std::runtime_error("categories is not a list");
            for (const QJsonValue& item : list.toArray()) {
                if (!item.isObject())
                    throw std::runtime_error("a category is not a map");
                categories << ConfigItemModel::fromJson(item.toObject());
            }
        }
        if (!self)
            co_return;
        if (!config)
            throw std::runtime_error("no configuration state");
        config->updateLicenseTypeList(categories);
        std::optional<ConfigItemModel> current;
        const auto& previous = config->currentLicenseType();
        for (const auto& c : categories)
            if (previous && c.id == previous->id) {
                current = c;
                break;
            }
        if (!current)
            current = categories.isEmpty() ? ConfigItemModel::defaultType() : categories.first();
        config->updateCurrentLicenseType(current);
        replaceWithLicenseDetailPage(this);
    } catch (const std::exception&) {
        if (!self)
            co_return;
        if (config)
            config->updateCurrentLicenseType(ConfigItemModel::defaultType());
        replaceWithLicenseDetailPage(this);
    }
}
