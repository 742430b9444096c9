/*
 * Gives the optional operations of the abstract mesh their default bodies, so a mesh class
 * overrides just the file formats it supports. The format loaders and savers ignore their
 * arguments and return false without touching the mesh, which a caller sees as a failed load or
 * save.
 */
#include "qvtoolkit/shape/parser_data.h"

void qv_ParserData::prepareBuild() {}
std::size_t qv_ParserData::getSkippedPolygonCount() const { return 0; }

bool qv_ParserData::loadSMF(const std::string&) { return false; }
bool qv_ParserData::loadVRML(const std::string&, std::int32_t, std::int32_t) { return false; }
bool qv_ParserData::loadSTL(const std::string&, std::int32_t, double) { return false; }
bool qv_ParserData::loadHRC(const std::string&) { return false; }
bool qv_ParserData::load3DC(const std::string&, std::int32_t) { return false; }
bool qv_ParserData::loadDXF(const std::string&, std::int32_t) { return false; }
bool qv_ParserData::loadMetasequoia(const std::string&, const std::string&, std::int32_t, std::int32_t,
                                    std::int32_t)
{
    return false;
}
// Unlike the other loaders this one returns true, so a caller goes on as after a successful read.
bool qv_ParserData::loadReserved(const std::string&, std::int32_t, std::int32_t) { return true; }

bool qv_ParserData::saveVRML(const std::string&, const qv_Material*, std::int32_t) { return false; }
bool qv_ParserData::saveSTL(const std::string&) { return false; }
bool qv_ParserData::saveDXF(const std::string&, std::int32_t) { return false; }
