#pragma once

namespace lyr
{
class Renderer;
}

namespace lyr::db
{

class Database;

/// Hands the objects of the "scenes" table to the renderer in layer order and puts the objects of
/// the "scenenodes" table into the scenes their scene ids name, in layer order. Objects of other
/// classes and nodes whose scene is not a scene of the table are skipped. Does nothing when
/// either table is missing (clear included) or while the scene graph and renderer hooks are not
/// installed. A null renderer stands for the database's renderer.
void populateScenesFromDatabase(lyr::Renderer* renderer, lyr::db::Database* database, bool clear);

} // namespace lyr::db
