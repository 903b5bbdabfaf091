-- Every location, or the one of RecID, created or changed since MinRecordDate; the names of the
-- market. The presentation columns only when WithPresText.
select l.RecID as "RecID", l.ParentID as "Parent", l.Code as "Code",
       coalesce(dbo.FindLocalName(l.NameID, cast(:Market as varchar)), l.Name) as "Name",
       l.Name as "OriginalName", l.LocType as "Type", l.Village as "Village", l.Town as "Town",
       l.City as "City", l.Country as "Country", l.CrtDate as "CrtDate", l.ChgDate as "ChgDate"
&PresText
from Location l
where (cast(:RecID as integer) is null or l.RecID = cast(:RecID as integer))
  and (cast(:MinRecordDate as timestamp) is null or l.CrtDate >= cast(:MinRecordDate as timestamp)
       or l.ChgDate >= cast(:MinRecordDate as timestamp))
order by l.RecID
