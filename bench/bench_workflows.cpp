// Automation workflows at 10,000: the workflows list as its screen shows it.
#include "ListFigures.h"
#include "features/workflows/WorkflowsRepository.h"
#include "features/workflows/WorkflowsScreen.h"

#include <QApplication>

namespace {

// Workflows as the service keeps them: each with its trigger, its kind and its flow.
void fillWorkflows(DevServer& server, int rows)
{
    // Row i takes trigger i % 4 and kind i % 3, so the two cycle independently; row 5, for
    // example, gets order_placed and CRM Flow.
    static const char* kTriggers[] = {"keyword_match", "order_placed", "new_contact", "cart_abandoned"};
    static const char* kTypes[] = {"Automation Flow", "Commerce Flow", "CRM Flow"};
    Json& all = server.collection(1, "workflows");
    // Replaced rather than appended to, so the collection holds only these rows.
    all = Json::array();
    for (int i = 0; i < rows; ++i) {
        const char* trigger = kTriggers[i % 4];
        // Every row carries this same flow: one keyword trigger, one condition and two actions.
        const Json flow = {
            {"trigger", {{"type", trigger}, {"keyword", "order"}}},
            {"conditions", Json::array({{{"field", "message.text"}, {"operator", "contains"}, {"value", "price"}}})},
            {"actions", Json::array({{{"type", "whatsapp_reply"}, {"value", "Thanks! Our price list is on the way."}},
                                     {{"type", "assign_crm_tag"}, {"value", "Price-Enquiry"}}})},
            {"prevent_infinite_loops", true}};
        // Ids and uids start at 1; the uid number is zero-padded to six digits (row 0 becomes
        // wf_list000001), and every row whose index is a multiple of 3 is inactive.
        all.push_back(Json{{"id", i + 1},
                           {"uid", QStringLiteral("wf_list%1").arg(i + 1, 6, 10, QLatin1Char('0')).toStdString()},
                           {"title", QStringLiteral("Workflow %1: follow up on %2").arg(i + 1).arg(QLatin1String(trigger)).toStdString()},
                           {"description", "Answers and tags the customer, then tells the team."},
                           {"trigger", trigger},
                           {"type", kTypes[i % 3]},
                           {"is_active", i % 3 != 0},
                           {"flow_data", flow}});
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const int rows = bench::rowsFromEnv();
    const auto list = bench::screenList<WorkflowsScreen, std::vector<AutomationWorkflow>>(
        "workflows list", QStringLiteral("/api/vendor/automation/workflows"), WorkflowsRepository::readList, rows);
    // The seeding callback captures the row count from the environment, so the server holds
    // exactly as many workflows as the list expects.
    return bench::runLists(app, argc, argv, [rows](DevServer& server) { fillWorkflows(server, rows); }, list);
}
