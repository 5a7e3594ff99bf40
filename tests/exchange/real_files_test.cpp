// Faults that real files brought out, each from a small file written after the format the
// program that made it exports.
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;

class RealFiles : public ExchangeTest {};

// Tellico XML as Tellico writes it: its DOCTYPE, the default namespace, the collection's
// field list and a user field whose name holds a colon (Tellico keeps "nr.:s" in its own
// tests), which is a well-formed XML name and no namespace prefix.
const std::string kTellicoUserField =
    R"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' 'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="My Music" type="4">
  <fields>
   <field flags="8" title="Title" category="General" format="1" type="1" name="title" i18n="true"/>
   <field flags="7" title="Artist" category="General" format="2" type="1" name="artist" i18n="true"/>
   <field flags="0" title="Nr.:S" category="Personal" format="4" type="1" name="nr.:s"/>
   <field flags="0" title="Side:Title" category="Personal" format="4" type="1" name="side:title"/>
  </fields>
  <entry id="1">
   <title>Tago Mago</title>
   <artists>
    <artist>Can</artist>
   </artists>
   <medium>Vinyl</medium>
   <nr.:s>A-12</nr.:s>
   <side:title>Not the title</side:title>
   <tracks>
    <track>
     <column>Paperhouse</column>
     <column>Can</column>
     <column>7:29</column>
    </track>
   </tracks>
  </entry>
 </collection>
</tellico>
)";

TEST_F(RealFiles, TellicoUserFieldWithAColonInItsName) {
  const auto r = import({write("music.xml", kTellicoUserField)});
  ASSERT_TRUE(r.ok) << r.error;
  const auto t = titles();
  ASSERT_EQ(t.size(), 1u);
  // The user fields are passed over whole: no part of their names is taken for a field.
  EXPECT_EQ(t[0].title.TITLE.str(), "Tago Mago");
  EXPECT_EQ(t[0].title.ARTIST.str(), "Can");
  EXPECT_EQ(t[0].title.MEDIA.str(), "Vinyl");
  ASSERT_EQ(t[0].songs.size(), 1u);
  EXPECT_EQ(t[0].songs[0].SONG_TITLE.str(), "Paperhouse");
  EXPECT_EQ(t[0].songs[0].LENGTH, 729);
}

}  // namespace
}  // namespace kv::exchange::test
