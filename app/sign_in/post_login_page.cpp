/*
 * Shows a spinner while a coroutine loads the vehicle types, hands the outcome to the config
 * provider and puts the home page in this page's place. A failed load takes the same way out, so
 * an unreachable server does not hold the learner here.
 */
#include "sign_in/post_login_page.h"

#include "provider/config_provider.h"
#include "routes.h"
#include "services/vehicle_type_service.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/registry.h"
#include "widgets/navigator.h"
#include "widgets/spinner.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PostLoginPage::PostLoginPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("postLoginPage"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new Spinner(theme::color::primary, 36, 4, this), 0, Qt::AlignCenter);
    layout->addStretch();
    // Deferred to the event loop, so openHome starts only after the constructor has returned; a
    // page destroyed before then never starts it.
    QTimer::singleShot(0, this, [this] { runDetached(openHome()); });
}

PostLoginPage::~PostLoginPage() = default;

QCoro::Task<void> PostLoginPage::openHome() {
    QPointer<PostLoginPage> self(this);
    QList<VehicleType> categories;
    // Kept apart from the list, because a successful load may also return an empty one.
    bool loaded = false;
    try {
        categories = co_await VehicleTypeService::load();
        loaded = true;
    } catch (const std::exception&) {
        // Home still opens, with the vehicle type the learner chose last.
    }
    // A 401 meanwhile has put the login page in this page's place: it must stay there.
    if (!self || !Navigator::isShown(self))
        co_return;
    if (ConfigProvider* config = Registry::find<ConfigProvider>()) {
        if (loaded)
            config->adoptVehicleTypes(categories);
        else
            config->adoptRememberedVehicleType();
    }
    routes::replaceWithHome(this);
}
