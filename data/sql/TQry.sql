-- Warm-up of the launchers: the markets as one element per row.
select xmlagg(xmlelement(name "Market",
         xmlattributes(m.RecID as "RecID", m.Code as "Code", m.Name as "Name",
                       m.Lang as "Lang", m.Cur as "Cur"))
       order by m.RecID)
from Market m
